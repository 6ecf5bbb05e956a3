/*
 * Shows simple HTML pages in a QTextBrowser and keeps navigation in its own hands. Pages come in
 * through loadHTMLString or a clicked link; both ask allows() first, then store pageHTML and
 * pageBaseUrl before setHtml, because loading images and style sheets calls back into
 * loadResource, which resolves relative names against pageBaseUrl. Content is read from Qt
 * resources and local files alone, so a link to a web address leaves the current page in place.
 */
#include "platform/WebView.h"

#include <QFile>
#include <QRegularExpression>
#include <QScrollBar>
#include <QWheelEvent>

#include "platform/RichTextLayout.h"

// What browsers read more loosely than the rich-text engine: a font size without unit
// ("font-size: 14;") is pixels, and an image size may carry "px" (width='128px'). Only the copy
// that is rendered is changed.
QString WebView::asRichText(const QString& html)
{
    // The number must be followed by a semicolon, a brace or a quote, so "14;" becomes "14px;"
    // while "14pt;" and "14px;" stay as they are.
    static const QRegularExpression bareSize(
        QStringLiteral("(font-size\\s*:\\s*)(\\d+(?:\\.\\d+)?)(\\s*[;}\"'])"));
    // The equals sign keeps this to attributes: "width: 128px" in a style is not touched.
    static const QRegularExpression pixelAttribute(
        QStringLiteral("(\\b(?:width|height)\\s*=\\s*['\"]?)(\\d+(?:\\.\\d+)?)px"),
        QRegularExpression::CaseInsensitiveOption);
    QString rendered = html;
    rendered.replace(bareSize, QStringLiteral("\\1\\2px\\3"));
    rendered.replace(pixelAttribute, QStringLiteral("\\1\\2"));
    return richTextLayout(rendered);
}

WebView::WebView(QWidget* parent) : QTextBrowser(parent)
{
    setFrameShape(QFrame::NoFrame);
    // With its own navigation off, QTextBrowser still emits anchorClicked, and linkClicked decides
    // what follows.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &WebView::linkClicked);
}

bool WebView::allows(const QUrl& url, NavigationType type) const
{
    // Without a handler every load goes ahead.
    return !shouldStartLoad || shouldStartLoad(url, type);
}

void WebView::loadHTMLString(const QString& html, const QUrl& baseUrl)
{
    if (!allows(baseUrl.isEmpty() ? QUrl(QStringLiteral("about:blank")) : baseUrl,
                NavigationType::Other))
        return;
    pageHTML = html;
    pageBaseUrl = baseUrl;
    document()->setBaseUrl(baseUrl);
    setHtml(asRichText(html));
}

void WebView::linkClicked(const QUrl& url)
{
    const QUrl target = pageBaseUrl.isEmpty() ? url : pageBaseUrl.resolved(url);
    if (!allows(target, NavigationType::LinkClicked))
        return;
    // The same address apart from the fragment: scroll, and keep the page that is already loaded.
    if (target.hasFragment() &&
        target.adjusted(QUrl::RemoveFragment) == pageBaseUrl.adjusted(QUrl::RemoveFragment)) {
        scrollToAnchor(target.fragment());
        return;
    }
    // Only pages we can read ourselves open here; there is no browser engine behind this view.
    const QVariant page = loadResource(QTextDocument::HtmlResource, target);
    // An empty file still gives a valid QVariant and opens as a blank page; an address that cannot
    // be read gives an invalid one.
    if (!page.isValid())
        return;
    pageHTML = QString::fromUtf8(page.toByteArray());
    pageBaseUrl = target;
    document()->setBaseUrl(target);
    setHtml(asRichText(pageHTML));
}

QVariant WebView::loadResource(int type, const QUrl& name)
{
    Q_UNUSED(type);
    const QUrl url = name.isRelative() ? pageBaseUrl.resolved(name) : name;
    QString path;
    // qrc:/pages/a.html is opened as :/pages/a.html, the form QFile knows.
    if (url.scheme() == QLatin1String("qrc"))
        path = QLatin1Char(':') + url.path();
    else if (url.isLocalFile())
        path = url.toLocalFile();
    // Other schemes, such as http, end here with no path.
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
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
    // Hidden scroll bars alone do not stop the wheel; ignoring the event passes it on to the
    // parent.
    if (!scrolling) {
        event->ignore();
        return;
    }
    QTextBrowser::wheelEvent(event);
}
