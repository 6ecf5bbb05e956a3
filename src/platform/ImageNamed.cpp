#include "platform/ImageNamed.h"

#include <QFile>
#include <QImageReader>
#include <QPixmapCache>

QPixmap imageNamed(const QString& name)
{
    QPixmap image;
    const QString key = QStringLiteral("larkway:") + name;
    if (QPixmapCache::find(key, &image))
        return image;
    QString path = QStringLiteral(":/images/") + name;
    if (!QFile::exists(path))
        path += QStringLiteral(".png");
    // The bundled images are PNGs: read as such, the image plugins need not be loaded and asked.
    const bool png = path.endsWith(QStringLiteral(".png"));
    QImageReader reader(path, png ? "png" : QByteArray());
    reader.setAutoDetectImageFormat(!png);
    image = QPixmap::fromImage(reader.read());
    if (!image.isNull())
        QPixmapCache::insert(key, image);
    return image;
}
