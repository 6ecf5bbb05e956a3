/*
 * Paints the paper background and title band of a page, and can start decoding their two pictures
 * beforehand; both functions take the names from the same constants, so what is decoded ahead is
 * what gets painted.
 */
#include "app/PaperPage.h"

#include <QPainter>
#include <QWidget>

#include "ui/AppFonts.h"
#include "ui/ImageNamed.h"

namespace {

const QString paperImage = QStringLiteral("paper_bg.png");
const QString headerImage = QStringLiteral("header_bg.png");

} // namespace

void decodePaperPageAhead()
{
    decodeImagesAhead({paperImage, headerImage});
}

void paintPaperPage(QPainter& painter, const QWidget* page, const QString& title)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap paper = imageNamed(paperImage);
    // The cream fill stands in for a missing paper picture.
    if (paper.isNull())
        painter.fillRect(page->rect(), QColor(0xf6, 0xef, 0xdc));
    else
        painter.drawPixmap(page->rect(), paper);
    const QRect band(0, 24, page->width(), 40);
    const QPixmap header = imageNamed(headerImage);
    if (!header.isNull())
        painter.drawPixmap(band, header);
    // The title is drawn even when the header picture is missing.
    painter.setFont(AppFonts::font(AppFonts::header, 24));
    painter.setPen(QColor(0x4a, 0x2f, 0x1b));
    painter.drawText(band, Qt::AlignCenter, title);
}
