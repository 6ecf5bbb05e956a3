#include "app/PaperPage.h"

#include <QFuture>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <optional>

#include "ui/AppFonts.h"
#include "ui/ImageNamed.h"

namespace {

const QString paperImage = QStringLiteral("paper_bg.png");
const QString headerImage = QStringLiteral("header_bg.png");

// Drawing the paper to a page's size is a smooth scale, which Qt spreads over pool threads that
// it starts for it the first time. Made ahead on one worker for the size of the first frame's
// pages, it leaves such a page only a copy to make.
struct Prepared {
    QSize size;
    qreal ratio = 0;
    QFuture<QImage> image;
    // Optional, as a pixmap cannot be made once the application is gone.
    std::optional<QPixmap> pixmap;
};

Prepared& prepared()
{
    static Prepared paper;
    // Pixmaps belong to the application that made them; dropped with it.
    static const QObject* app = nullptr;
    if (app != qGuiApp) {
        paper = {};
        app = qGuiApp;
        if (app)
            QObject::connect(app, &QObject::destroyed, [] {
                paper = {};
                app = nullptr;
            });
    }
    return paper;
}

// Exactly what paintPaperPage draws without it: the same scale, into an image of the page's
// device pixels.
QImage drawPaper(const QImage& paper, QSize size, qreal ratio)
{
    QImage page(size * ratio, QImage::Format_ARGB32_Premultiplied);
    page.setDevicePixelRatio(ratio);
    page.fill(Qt::transparent);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size), paper);
    return page;
}

// The paper made ahead for this page, or a null pixmap where the page's size or the painter's
// transformation differ from the ones it was made for.
QPixmap preparedPaper(const QPainter& painter, const QWidget* page)
{
    Prepared& paper = prepared();
    if (!paper.image.isValid() || paper.size != page->size() ||
        paper.ratio != painter.device()->devicePixelRatio() ||
        painter.worldTransform().type() > QTransform::TxTranslate)
        return {};
    if (!paper.pixmap) {
        QImage image = paper.image.result();
        // The image's only holder, so that the pixmap takes its pixels rather than a copy.
        paper.image = QtFuture::makeReadyFuture(QImage());
        if (image.isNull()) {
            paper = {};
            return {};
        }
        paper.pixmap = QPixmap::fromImage(std::move(image));
    }
    return *paper.pixmap;
}

} // namespace

void decodePaperPageAhead()
{
    decodeImagesAhead({paperImage, headerImage});
}

void preparePaperPage(QSize pageSize)
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const QSizeF pixels = QSizeF(pageSize) * ratio;
    // Only where the page covers whole device pixels, as the direct drawing then does.
    if (pageSize.isEmpty() || pixels.width() != std::floor(pixels.width()) ||
        pixels.height() != std::floor(pixels.height()))
        return;
    Prepared& paper = prepared();
    paper = {pageSize, ratio, {}, {}};
    // On the global pool, whose threads Qt's drawing does not spread its work over.
    QFuture<QImage> decoded = imageNamedForWorker(paperImage);
    paper.image = QtConcurrent::run([decoded, pageSize, ratio] {
        const QImage image = decoded.result();
        return image.isNull() ? QImage() : drawPaper(image, pageSize, ratio);
    });
}

void paintPaperPage(QPainter& painter, const QWidget* page, const QString& title)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (const QPixmap ready = preparedPaper(painter, page); !ready.isNull()) {
        painter.drawPixmap(QPoint(0, 0), ready);
    } else {
        const QPixmap paper = imageNamed(paperImage);
        if (paper.isNull())
            painter.fillRect(page->rect(), QColor(0xf6, 0xef, 0xdc));
        else
            painter.drawPixmap(page->rect(), paper);
    }
    const QRect band(0, 24, page->width(), 40);
    const QPixmap header = imageNamed(headerImage);
    if (!header.isNull())
        painter.drawPixmap(band, header);
    painter.setFont(AppFonts::font(AppFonts::header, 24));
    painter.setPen(QColor(0x4a, 0x2f, 0x1b));
    painter.drawText(band, Qt::AlignCenter, title);
}
