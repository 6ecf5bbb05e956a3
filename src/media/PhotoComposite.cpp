/*
 * Stamps a logo into the bottom right corner of a photo. watermarkLogo() chooses the logo and
 * compose() draws it on a copy that keeps the photo's size; an empty optional passed between them
 * means no logo.
 */
#include "media/PhotoComposite.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include "app/PreferenceKeys.h"
#include "media/Resize.h"
#include "platform/PictureFiles.h"
#include "store/LogoName.h"

std::optional<QImage> PhotoComposite::watermarkLogo(const QString& picLogoName,
                                                    const QString& documentsPath)
{
    if (picLogoName == noPicLogo)
        return std::nullopt;
    // The name is checked before it becomes part of a path. A rejected name, a missing file and an
    // unreadable picture all fall through to the default watermark.
    if (!picLogoName.isEmpty() && isLogoFileName(picLogoName)) {
        const QString path = QDir(documentsPath).filePath(picLogoName);
        if (QFileInfo(path).isFile()) {
            const QImage logo = PictureFiles::read(path);
            if (!logo.isNull())
                return logo;
        }
    }
    return QImage(defaultWatermark);
}

QImage PhotoComposite::compose(const QImage& photo, const std::optional<QImage>& logo)
{
    const int width = photo.width();
    const int height = photo.height();
    // The photo drawn at its own size over a transparent canvas is the photo itself, so the
    // canvas starts as a copy rather than a fill and a draw.
    QImage canvas = photo.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A null photo ends here, and the caller gets a null image to test for.
    if (canvas.isNull())
        return {};
    QPainter painter(&canvas);
    if (logo && !logo->isNull()) {
        const QImage mark = photo.width() < fullSizeLogoWidth
                                ? Resize::scaleToSize(*logo, logo->width() * smallPhotoScale,
                                                      logo->height() * smallPhotoScale)
                                : *logo;
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Measured from the far corner: a 200-wide mark on a 1000-wide photo starts at 800 less
        // the margin.
        painter.drawImage(QPoint(width - mark.width() - margin, height - mark.height() - margin),
                          mark);
    }
    painter.end();
    return canvas;
}
