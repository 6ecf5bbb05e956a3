#include "ui/ImageNamed.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int largestScale = 3;

QString bundledPath(const QString& name)
{
    QString path = QStringLiteral(":/images/") + localizedImageName(name);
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
QImage readBundled(const QString& path)
{
    const bool png = path.endsWith(QStringLiteral(".png"));
    QImageReader reader(path, png ? "png" : QByteArray());
    reader.setAutoDetectImageFormat(!png);
    return reader.read();
}

struct Found {
    QImage image;
    int scale = 1;
};

// The largest variant up to `wanted` that the app ships and that reads. Safe on any thread.
Found readVariant(const QString& name, int wanted)
{
    const QString path = bundledPath(name);
    if (!QFile::exists(path))
        return {};
    for (int scale = wanted; scale > 1; --scale) {
        const QString variant = scaledPath(path, scale);
        if (QFile::exists(variant))
            if (QImage image = readBundled(variant); !image.isNull())
                return {std::move(image), scale};
    }
    return {readBundled(path), 1};
}

// Whole scales only: a 1.5 screen gets the 2x picture, drawn down, rather than 1x drawn up.
int wantedScale(qreal devicePixelRatio)
{
    return std::clamp(int(std::ceil(devicePixelRatio - 0.01)), 1, largestScale);
}

QString keyOf(const QString& name, int wanted)
{
    // The language too: a picture with words is another picture in another language.
    return QLocale().name() + QLatin1Char('/') + name + QLatin1Char('@') + QString::number(wanted);
}

// Every bundled picture at every scale fits in a few tens of MB; an own cache keeps the large
// backgrounds from pushing each other (and Qt's own pixmaps) out of QPixmapCache. Pictures being
// decoded ahead wait beside it.
struct Cache {
    QHash<QString, QPixmap> pixmaps;
    QHash<QString, QFuture<Found>> decoding;
};

Cache& cache()
{
    static Cache cache;
    // Pixmaps belong to the application that made them; drop them with it.
    static const QObject* app = nullptr;
    if (app != qGuiApp) {
        cache = {};
        app = qGuiApp;
        if (app)
            QObject::connect(app, &QObject::destroyed, [] {
                cache = {};
                app = nullptr;
            });
    }
    return cache;
}

} // namespace

QString localizedImageName(const QString& name)
{
    // Pictures with words on them come again in the app's language where it has them.
    const QString language = QLocale().name().section(QLatin1Char('_'), 0, 0);
    const QString localized = language + QLatin1Char('/') + name;
    const QString folder = QStringLiteral(":/images/");
    if (QFile::exists(folder + localized) ||
        QFile::exists(folder + localized + QStringLiteral(".png")))
        return localized;
    return name;
}

QPixmap imageNamed(const QString& name)
{
    return imageNamed(name, qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
}

QPixmap imageNamed(const QString& name, qreal devicePixelRatio)
{
    Cache& images = cache();
    const int wanted = wantedScale(devicePixelRatio);
    const QString key = keyOf(name, wanted);
    if (const auto found = images.pixmaps.constFind(key); found != images.pixmaps.constEnd())
        return *found;

    Found found = images.decoding.contains(key) ? images.decoding.take(key).result()
                                                : readVariant(name, wanted);
    if (found.image.isNull())
        return {};
    QPixmap image = QPixmap::fromImage(std::move(found.image));
    image.setDevicePixelRatio(found.scale);
    images.pixmaps.insert(key, image);
    return image;
}

void decodeImagesAhead(const QStringList& names)
{
    Cache& images = cache();
    const int wanted = wantedScale(qGuiApp ? qGuiApp->devicePixelRatio() : 1.0);
    for (const QString& name : names) {
        const QString key = keyOf(name, wanted);
        if (!images.pixmaps.contains(key) && !images.decoding.contains(key))
            images.decoding.insert(key, QtConcurrent::run(readVariant, name, wanted));
    }
}
