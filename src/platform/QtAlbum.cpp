/*
 * Saves pictures as PNG files in one folder without holding up the caller. A pool thread claims a
 * file name, encodes the image and writes it; a watcher then brings the error text, empty on
 * success, back to the thread that called save.
 */
#include "platform/QtAlbum.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include "platform/PngEncoding.h"

namespace {

// Writes `image` under a name no other picture in `folder` has; the error text, or empty.
QString writePicture(const QString& folder, const QImage& image)
{
    if (image.isNull())
        return QStringLiteral("There is no picture to save");
    if (!QDir().mkpath(folder))
        return QStringLiteral("Cannot create the folder %1").arg(folder);
    const QString stem = QStringLiteral("Larkway ") + QDateTime::currentDateTime().toString(
                                                          QStringLiteral("yyyy-MM-dd hh.mm.ss"));
    const QDir dir(folder);
    // The plain time stamp is tried first, then the same with " (2)", " (3)" and so on up to 9999.
    for (int n = 1; n < 10000; ++n) {
        const QString name =
            n == 1 ? stem + QStringLiteral(".png") : QStringLiteral("%1 (%2).png").arg(stem).arg(n);
        const QString path = dir.filePath(name);
        // Claims the name first, so two saves in the same second never share a file.
        QFile claim(path);
        // NewOnly refuses a file that exists, so the check and the claim are a single step even
        // between two threads.
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        const QByteArray png = PngEncoding::pngRepresentation(image);
        // The flush is part of the test: written bytes may still sit in a buffer, and a full disk
        // can show only here.
        const bool written = !png.isEmpty() && claim.write(png) == png.size() && claim.flush();
        // Taken before close, which clears the error text.
        const QString error = claim.errorString();
        claim.close();
        if (!written) {
            // A file cut short would otherwise stay in the album as a broken picture and keep its
            // name taken.
            claim.remove();
            return error.isEmpty() ? QStringLiteral("Cannot write %1").arg(path) : error;
        }
        return QString();
    }
    return QStringLiteral("No free file name in %1").arg(folder);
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
    auto* watcher = new QFutureWatcher<QString>();
    const QPointer<QObject> guard(context);
    // A null guard can mean that no context was given or that it has been destroyed; this flag
    // tells the two apart, as only the second silences the callback.
    const bool guarded = context != nullptr;
    QObject::connect(watcher, &QFutureWatcher<QString>::finished, watcher,
                     [watcher, guard, guarded, done = std::move(done)] {
                         watcher->deleteLater();
                         if (guarded && !guard)
                             return; // whoever asked has gone
                         if (done)
                             done(watcher->result());
                     });
    // Set after the connection is made, so a save that ends at once is still heard. The job has
    // its own copies of the folder and the image.
    watcher->setFuture(QtConcurrent::run(writePicture, albumFolder, image));
}
