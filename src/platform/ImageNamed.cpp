#include "platform/ImageNamed.h"

#include <QFile>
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
    if (image.load(path))
        QPixmapCache::insert(key, image);
    return image;
}
