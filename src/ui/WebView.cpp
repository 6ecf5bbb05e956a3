/*
 * Shows HTML pages in a rich-text browser once PageWriter has rewritten them. loadHTMLString() and
 * links to app pages ask the decision first and then meet in display(), which stores the page and
 * lays it out. The engine asks loadResource() for pictures; if one is still pending the view notes
 * it, and a later arrival queues a new layout of the same stored page. A clicked link goes through
 * linkClicked(), which scrolls within the page, hands the address outside, opens an app page or
 * drops it.
 */
#include "ui/WebView.h"

#include <QFile>
#include <QScrollBar>
#include <QWheelEvent>

#include "ui/PagePictures.h"
#include "ui/PageWriter.h"

namespace {

// The laid-out page's text as a screen reader reads it: pictures and break places are no text.
QString readableText(const QString& laidOut)
{
    QString text = laidOut;
    text.remove(QChar::ObjectReplacementCharacter).remove(QChar(0x200B));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'))
        .replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (const QString kept = line.simplified(); !kept.isEmpty())
            lines << kept;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString WebView::asRichText(const QString& html)
{
    return PageWriter::rebuild(html);
}

WebView::WebView(QWidget* parent) : QTextBrowser(parent)
{
    setFrameShape(QFrame::NoFrame);
    // With this off the browser still emits anchorClicked but does not navigate, which leaves the
    // click to linkClicked().
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &WebView::linkClicked);
}

bool WebView::allows(const QUrl& url, NavigationType type) const
{
    return !shouldStartLoad || shouldStartLoad(url, type);
}

void WebView::loadHTMLString(const QString& html, const QUrl& baseUrl)
{
    if (!allows(baseUrl.isEmpty() ? QUrl(QStringLiteral("about:blank")) : baseUrl,
                NavigationType::Other))
        return;
    display(html, baseUrl);
}

void WebView::display(const QString& html, const QUrl& baseUrl)
{
    pageHTML = html;
    pageBaseUrl = baseUrl;
    pageWritten = asRichText(html);
    // Reset before the layout, so the new page starts with no record of the last one's pictures.
    pagePictures = {};
    layOutAgain();
    setAccessibleDescription(readableText(document()->toPlainText()));
}

void WebView::layOutAgain()
{
    // Cleared first: loadResource() sets it again for the new layout if a picture is still
    // pending.
    waitingForPictures = false;
    document()->setBaseUrl(pageBaseUrl);
    setHtml(pageWritten);
}

void WebView::setPictures(PagePictures* service)
{
    if (pictures)
        disconnect(pictures, nullptr, this, nullptr);
    pictures = service;
    if (pictures)
        connect(pictures, &PagePictures::arrived, this, &WebView::pictureArrived);
}

void WebView::pictureArrived(const QUrl&)
{
    // Laid out again from the same page, so the picture takes its place and size; once for
    // pictures that arrive together. The pictures this page already shows stay as they are.
    if (!waitingForPictures || relayoutQueued)
        return;
    relayoutQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the layout, so a picture arriving later can queue the next one.
            relayoutQueued = false;
            // Where the reader had scrolled to stays in view.
            const int scrolled = verticalScrollBar()->value();
            layOutAgain();
            verticalScrollBar()->setValue(scrolled);
        },
        Qt::QueuedConnection);
}

void WebView::linkClicked(const QUrl& url)
{
    // From qrc:/help/a.html the link b.html#x becomes qrc:/help/b.html#x, while #x alone stays on
    // this page and only scrolls.
    const QUrl target = pageBaseUrl.isEmpty() ? url : pageBaseUrl.resolved(url);
    if (!allows(target, NavigationType::LinkClicked))
        return;
    if (target.hasFragment() &&
        target.adjusted(QUrl::RemoveFragment) == pageBaseUrl.adjusted(QUrl::RemoveFragment)) {
        scrollToAnchor(target.fragment());
        return;
    }
    const QString scheme = target.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("mailto")) {
        if (openOutside && target.isValid())
            openOutside(target);
        return;
    }
    // The app's own pages open here; there is no browser engine behind this view.
    if (scheme != QLatin1String("qrc"))
        return;
    // The address qrc:/help/a.html is read from the resource path :/help/a.html.
    QFile file(QLatin1Char(':') + target.path());
    if (!file.open(QIODevice::ReadOnly) || file.size() > PagePictures::fileMaxBytes)
        return;
    // Goes straight to display(), as the decision was asked above; loadHTMLString() would ask it a
    // second time.
    display(QString::fromUtf8(file.readAll()), target);
}

QVariant WebView::loadResource(int type, const QUrl& name)
{
    // Whatever is refused still answers, or the engine would open the name by itself.
    if (type != QTextDocument::ImageResource)
        return QByteArray(" ");
    const QUrl url = name.isRelative() ? pageBaseUrl.resolved(name) : name;
    if (!pictures) {
        const QImage own = PagePictures::bundled(url);
        return own.isNull() ? PagePictures::blank() : own;
    }
    const QImage image = pictures->picture(url, pagePictures);
    // Once set it stays set for this layout, so a finished picture after a pending one does not
    // clear it.
    waitingForPictures = waitingForPictures || pictures->isPending(url);
    return image;
}

void WebView::setTransparentBackground(bool on)
{
    transparent = on;
    QPalette colours = palette();
    colours.setColor(QPalette::Base, on ? QColor(Qt::transparent) : QColor(Qt::white));
    setPalette(colours);
    viewport()->setAutoFillBackground(!on);
    setAutoFillBackground(!on);
}

void WebView::setOpaque(bool on)
{
    opaque = on;
    // Goes by the transparency at this moment; setTransparentBackground() does not update the
    // attribute, so call that first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, on && !transparent);
}

void WebView::setScrollEnabled(bool enabled)
{
    scrolling = enabled;
    const auto policy = enabled ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setVerticalScrollBarPolicy(policy);
    setHorizontalScrollBarPolicy(policy);
}

void WebView::setUserInteractionEnabled(bool enabled)
{
    interaction = enabled;
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
    setTextInteractionFlags(enabled ? Qt::TextBrowserInteraction : Qt::NoTextInteraction);
    setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
}

void WebView::wheelEvent(QWheelEvent* event)
{
    if (!scrolling) {
        // Left to the parent, so a scrolling list around the page can still move.
        event->ignore();
        return;
    }
    QTextBrowser::wheelEvent(event);
}
