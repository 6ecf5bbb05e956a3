#include "challenges/HtmlCell.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

#include "platform/WebView.h"

namespace {

// A page with no base address: image names and style sheets resolve to nothing.
class DetachedDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// One document, laid out again for each cell that is painted; the main thread is the only user.
QTextDocument& layOut(const QString& html, int width, const QFont& font)
{
    static DetachedDocument document;
    static QString current;
    if (current != html || document.defaultFont() != font || document.isEmpty()) {
        document.setDocumentMargin(HtmlCell::margin);
        document.setDefaultFont(font);
        document.setHtml(WebView::asRichText(html));
        current = html;
    }
    document.setTextWidth(width);
    return document;
}

} // namespace

namespace HtmlCell {

void paint(QPainter& painter, const QString& html, const QRect& frame, bool clip, const QFont& font)
{
    QTextDocument& document = layOut(html, frame.width(), font);
    painter.save();
    painter.translate(frame.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    if (clip) {
        painter.setClipRect(QRect(QPoint(0, 0), frame.size()), Qt::IntersectClip);
        context.clip = QRectF(QPoint(0, 0), frame.size());
    }
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}

} // namespace HtmlCell
