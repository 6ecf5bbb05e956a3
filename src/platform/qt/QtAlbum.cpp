/*
 * Turns a picture into a PNG file on a worker thread and reports back on the thread that asked.
 * save() is savePng() without ready bytes; writePicture then encodes them, and its error text,
 * empty on success, reaches the completion through a future watcher. The asking thread needs a
 * running event loop, since the result arrives with the watcher's finished signal.
 */
#include "platform/qt/QtAlbum.h"

#include <QDateTime>
#include <QDir>
#include <QFutureWatcher>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include "imaging/PngEncoding.h"
#include "platform/WholeFile.h"

namespace {

// Writes the PNG file of `image` (`png` when already made) whole under a name no other picture in
// `folder` has; the error text, or empty.
QString writePicture(const QString& folder, const QImage& image, QByteArray png)
{
    // A null image is refused even when `png` already holds bytes.
    if (image.isNull())
        return QStringLiteral("There is no picture to save");
    if (!QDir().mkpath(folder))
        return QStringLiteral("Cannot create the folder %1").arg(folder);
    if (png.isEmpty())
        png = PngEncoding::pngRepresentation(image);
    if (png.isEmpty())
        return QStringLiteral("Cannot encode the picture");
    const QString stem = QStringLiteral("Larkway ") + QDateTime::currentDateTime().toString(
                                                          QStringLiteral("yyyy-MM-dd hh.mm.ss"));
    const QDir dir(folder);
    // Two saves in the same second take the next free name; neither replaces the other.
    return WholeFile::create(
        folder,
        [&](int n) {
            // The plain name comes first, then the same with " (2)", " (3)" and so on; there is no
            // " (1)".
            return dir.filePath(n == 1 ? stem + QStringLiteral(".png")
                                       : QStringLiteral("%1 (%2).png").arg(stem).arg(n));
        },
        9999, png);
}

} // namespace

QtAlbum::QtAlbum(QString folder) : albumFolder(std::move(folder)) {}

QString QtAlbum::defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
        .filePath(QStringLiteral("Larkway"));
}

void QtAlbum::save(const QImage& image, Completion done, QObject* context)
{
    savePng(image, QByteArray(), std::move(done), context);
}

void QtAlbum::savePng(const QImage& image, const QByteArray& png, Completion done, QObject* context)
{
    auto* watcher = new QFutureWatcher<QString>();
    const QPointer<QObject> guard(context);
    // A null QPointer can mean that no context was given or that it has been destroyed. This flag
    // tells them apart: without a context the completion still runs.
    const bool guarded = context != nullptr;
    QObject::connect(watcher, &QFutureWatcher<QString>::finished, watcher,
                     [watcher, guard, guarded, done = std::move(done)] {
                         watcher->deleteLater();
                         if (guarded && !guard)
                             return; // whoever asked has gone
                         if (done)
                             done(watcher->result());
                     });
    // Set after the connection, so that a quick job cannot finish unheard. The folder, image and
    // bytes are copied into the call, so the job does not need this album to stay alive.
    watcher->setFuture(QtConcurrent::run(writePicture, albumFolder, image, png));
}

void QtAlbum::removePartialFiles()
{
    WholeFile::removeLeftovers(albumFolder);
}
