#include "scoring/ApprovalCell.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QFontMetrics>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>

#include <cmath>
#include <limits>

#include "hunt/SpokenCategory.h"
#include "scoring/AccessibleApprovalCell.h"
#include "ui/AccessibleWidgets.h"
#include "ui/AppFonts.h"
#include "ui/DescriptionPage.h"
#include "ui/ImageNamed.h"
#include "ui/PageText.h"
#include "ui/WebView.h"

namespace {

enum Position { title, description, id, points, answer, category, codeId };

// The organiser's description is markup, with \' shown as '.
QString descriptionText(const QString& description)
{
    return QStringLiteral("<p>") + DescriptionPage::replaceEscapedQuotes(description) +
           QStringLiteral("</p>");
}

// A team's answer is text: every character shows as it was typed, line breaks and runs of
// spaces too.
QString answerText(const QString& answer)
{
    return QStringLiteral("<p style=\"white-space: pre-wrap;\">") + answer.toHtmlEscaped() +
           QStringLiteral("</p>");
}

WebView* rowPage(QWidget* cell, const QString& body, int x, int width, PagePictures* pictures)
{
    const QString html = DescriptionPage::html(body);
    auto* view = new WebView(cell);
    view->setPictures(pictures);
    view->setTransparentBackground(true);
    view->setOpaque(false);
    view->setClipsToBounds(true);
    view->setUserInteractionEnabled(false);
    view->setScrollEnabled(false);
    // As tall as the page text is long: always enough, and the cell clips the rest.
    view->setGeometry(x, 0, width, int(html.size()));
    view->loadHTMLString(html);
    return view;
}

} // namespace

int measuredHeight(const QString& text, int screenWidth)
{
    const QFontMetrics metrics(AppFonts::font(AppFonts::body, 14));
    const QRect bounds(0, 0, screenWidth - 40, std::numeric_limits<int>::max() / 2);
    return metrics.boundingRect(bounds, Qt::TextWordWrap, text).height();
}

bool ApprovalCell::isPictureCategory(const QString& category)
{
    return category == QLatin1String("photo") || category == QLatin1String("draw") ||
           category == QLatin1String("actpic");
}

bool ApprovalCell::isTextCategory(const QString& category)
{
    return category == QLatin1String("trivia") || category == QLatin1String("action") ||
           category == QLatin1String("multi");
}

ApprovalCell::ApprovalCell(const Content& content, int width, int height, QWidget* parent)
    : QWidget(parent), placeholder(content.placeholder)
{
    installAccessibleApprovalCell();
    resize(width, height);
    setFixedHeight(height);
    setCursor(placeholder ? Qt::ArrowCursor : Qt::PointingHandCursor);
    if (placeholder)
        setAccessibleName(tr("No data available"));
    // Tab reaches a row and Space checks it, as a tap does; Return stays the screen's Save.
    setFocusPolicy(placeholder ? Qt::NoFocus : Qt::TabFocus);
    if (!placeholder && content.row.size() > codeId) {
        const QStringList& row = content.row;
        // Read out as the list reads it: the title, then the category and the answer.
        setAccessibleName(PageText::plainText(DescriptionPage::html(row[title])));
        QStringList said{spokenCategory(row[category])};
        if (isTextCategory(row[category]))
            said << PageText::plainText(DescriptionPage::html(answerText(row[answer])));
        said.removeAll(QString());
        setAccessibleDescription(said.join(QStringLiteral(", ")));
        if (isTextCategory(row[category])) {
            page = rowPage(this, descriptionText(row[description]) + answerText(row[answer]), 10,
                           290, content.pictures);
        } else if (isPictureCategory(row[category])) {
            const int h = content.descriptionHeight;
            // As wide as a text row's page: a wider one runs past the screen's edge and cuts
            // the description off.
            page = rowPage(this, descriptionText(row[description]), 10, 290, content.pictures);
            image = new QLabel(this);
            image->setAutoFillBackground(true);
            image->setStyleSheet(QStringLiteral("background: white;"));
            image->setScaledContents(true);
            image->setPixmap(QPixmap::fromImage(content.image));
            image->setAccessibleName(tr("The team's picture"));
            image->setGeometry(10, h + 10, content.logoImage ? 30 : 250,
                               content.logoImage ? 30 : 200);
        }
    }
    if (page) {
        // The row keeps the height it was measured for; only a picture that arrives later (one
        // from the web, say) makes the page taller, and then the row grows so the answer stays
        // in view. The page is laid out now at the width it shows at, so that later layouts
        // of the same text change nothing.
        QTextDocument* document = page->document();
        document->setTextWidth(page->width() - 2 * page->frameWidth());
        loadedPageHeight = document->size().height();
        connect(document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { fitPage(); });
    }
    if (!placeholder && !content.decided.isEmpty()) {
        // In the bottom corner, clear of the page's text and of the check mark.
        decided = new QLabel(content.decided, this);
        decided->setFont(AppFonts::font(AppFonts::body, 10));
        decided->setStyleSheet(QStringLiteral("color: #4a2f1b;"));
        decided->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        decided->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    checkMark = new QLabel(this);
    checkMark->setPixmap(imageNamed(QStringLiteral("check.png")));
    checkMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    checkMark->setAccessibleName(tr("Accepted"));
    setChecked(content.checked);
    if (!content.firstRow) {
        line = new QLabel(this);
        line->setPixmap(imageNamed(QStringLiteral("notepad_line.png")));
        line->setScaledContents(true);
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        AccessibleWidgets::markDecorative(line);
    }
    placeAccessories();
}

void ApprovalCell::fitPage()
{
    if (page->document()->size().height() <= loadedPageHeight)
        return;
    const int pageHeight = int(std::ceil(page->document()->size().height()));
    if (pageHeight > page->height())
        page->resize(page->width(), pageHeight);
    int needed = pageHeight + 10;
    if (image) {
        image->move(image->x(), qMax(image->y(), pageHeight + 10));
        needed = image->geometry().bottom() + 11;
    }
    if (needed > height())
        setFixedHeight(needed);
}

void ApprovalCell::placeAccessories()
{
    checkMark->setGeometry(width() - 34, (height() - 25) / 2, 25, 25);
    checkMark->raise();
    if (decided) {
        decided->setGeometry(width() - 150, height() - 20, 140, 16);
        decided->raise();
    }
    if (line) {
        line->setGeometry(0, 0, width(),
                          qMax(1, int(line->pixmap().deviceIndependentSize().height())));
        line->raise();
    }
}

void ApprovalCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeAccessories();
}

void ApprovalCell::setChecked(bool checked)
{
    const bool was = !checkMark->isHidden();
    checkMark->setVisible(checked);
    if (was != checked && QAccessible::isActive()) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void ApprovalCell::setPicture(const QImage& picture)
{
    if (image)
        image->setPixmap(QPixmap::fromImage(picture));
}

bool ApprovalCell::hasPicture() const
{
    return image && !image->pixmap().isNull();
}

bool ApprovalCell::isChecked() const
{
    return checkMark->isVisibleTo(this);
}

QString ApprovalCell::pageHTML() const
{
    return page ? page->loadedHTML() : QString();
}

QString ApprovalCell::decidedText() const
{
    return decided ? decided->text() : QString();
}

QRect ApprovalCell::imageFrame() const
{
    return image ? image->geometry() : QRect();
}

// Taking the press makes the row the receiver of its release, also inside the view that
// shrinks the layout on a low landscape screen (there a release goes where the press was taken).
void ApprovalCell::mousePressEvent(QMouseEvent* event)
{
    event->setAccepted(event->button() == Qt::LeftButton);
}

void ApprovalCell::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && tapped)
        tapped();
}

void ApprovalCell::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && tapped) {
        tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ApprovalCell::paintEvent(QPaintEvent*)
{
    if (!placeholder)
        return;
    QPainter painter(this);
    painter.setFont(AppFonts::font(AppFonts::body, 14));
    painter.setPen(QColor(0x4a, 0x2f, 0x1b));
    painter.drawText(rect(), Qt::AlignCenter, tr("No data available"));
}
