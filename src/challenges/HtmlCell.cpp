#include "challenges/HtmlCell.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

#include "ui/PagePictures.h"
#include "ui/WebView.h"

namespace {

// A page with no base address: relative names resolve to nothing, and pictures follow the rule.
// Whatever is refused answers too, or the engine would open the name by itself.
class DetachedDocument : public QTextDocument {
public:
    PagePictures* pictures = nullptr;
    PagePictures::Page page;

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type != QTextDocument::ImageResource)
            return QByteArray(" ");
        const QImage image = pictures ? pictures->picture(name, page) : PagePictures::bundled(name);
        return image.isNull() ? PagePictures::blank() : image;
    }
};

// One document, laid out again for each cell that is painted; the main thread is the only user.
QTextDocument& layOut(const QString& html, int width, const QFont& font, PagePictures* pictures)
{
    static DetachedDocument document;
    static QString current;
    static PagePictures* currentPictures = nullptr;
    static int generation = 0;
    const int arrived = pictures ? pictures->generation() : 0;
    if (current != html || document.defaultFont() != font || document.isEmpty() ||
        currentPictures != pictures || generation != arrived) {
        document.pictures = pictures;
        if (current != html)
            document.page = {};
        currentPictures = pictures;
        generation = arrived;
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

void paint(QPainter& painter, const QString& html, const QRect& frame, bool clip, const QFont& font,
           PagePictures* pictures)
{
    QTextDocument& document = layOut(html, frame.width(), font, pictures);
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

void repaintOnArrival(QAbstractItemView* view, PagePictures* pictures)
{
    if (pictures)
        QObject::connect(pictures, &PagePictures::arrived, view->viewport(),
                         [viewport = view->viewport()] { viewport->update(); });
}

} // namespace HtmlCell
