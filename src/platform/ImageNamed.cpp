#include "platform/ImageNamed.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace {

constexpr int largestScale = 3;

QString bundledPath(const QString& name)
{
    QString path = QStringLiteral(":/images/") + name;
    if (!QFile::exists(path))
        path += QStringLiteral(".png");
    return path;
}

// ":/images/check.png" at 2 is ":/images/check@2x.png".
QString scaledPath(const QString& path, int scale)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash)
        dot = path.size();
    return path.left(dot) + QStringLiteral("@%1x").arg(scale) + path.mid(dot);
}

// The bundled images are PNGs: read as such, the image plugins need not be loaded and asked.
QPixmap readBundled(const QString& path)
{
    const bool png = path.endsWith(QStringLiteral(".png"));
    QImageReader reader(path, png ? "png" : QByteArray());
    reader.setAutoDetectImageFormat(!png);
    return QPixmap::fromImage(reader.read());
}

} // namespace

QPixmap imageNamed(const QString& name)
{
    return imageNamed(name, qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
}

QPixmap imageNamed(const QString& name, qreal devicePixelRatio)
{
    // Whole scales only: a 1.5 screen gets the 2x picture, drawn down, rather than 1x drawn up.
    const int wanted = std::clamp(int(std::ceil(devicePixelRatio - 0.01)), 1, largestScale);
    // Every bundled picture at every scale fits in a few tens of MB; an own cache keeps the
    // large backgrounds from pushing each other (and Qt's own pixmaps) out of QPixmapCache.
    static QHash<QString, QPixmap> cache;
    // Pixmaps belong to the application that made them; drop them with it.
    static const QObject* app = nullptr;
    if (app != qGuiApp) {
        cache.clear();
        app = qGuiApp;
        if (app)
            QObject::connect(app, &QObject::destroyed, [] {
                cache.clear();
                app = nullptr;
            });
    }
    const QString key = name + QLatin1Char('@') + QString::number(wanted);
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;

    const QString path = bundledPath(name);
    if (!QFile::exists(path))
        return {};
    QPixmap image;
    int scale = wanted;
    for (; scale > 1; --scale) {
        const QString variant = scaledPath(path, scale);
        if (QFile::exists(variant) && !(image = readBundled(variant)).isNull())
            break;
    }
    if (scale == 1 && (image = readBundled(path)).isNull())
        return {};
    image.setDevicePixelRatio(scale);
    cache.insert(key, image);
    return image;
}
