#include "hunt/PhotoJob.h"

#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include "imaging/PngEncoding.h"
#include "media/PhotoComposite.h"
#include "media/PhotoUpload.h"
#include "platform/Album.h"
#include "platform/Alerts.h"
#include "platform/Documents.h"
#include "platform/MainQueue.h"
#include "platform/Platform.h"
#include "platform/Reachability.h"
#include "platform/Settings.h"
#include "platform/WholeFile.h"
#include "store/QuestStore.h"

namespace {

// Challenge ids are the rows' integer ids; nothing else may name a file in the documents folder.
bool isChallengeId(const QString& id)
{
    return !id.isEmpty() && id.size() <= 18 &&
           std::all_of(id.begin(), id.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

} // namespace

PhotoJob::PhotoJob(Platform& platform, QuestStore& store, const Challenge& challenge,
                   const QImage& photo, Composer composer, QObject* owner)
    : QObject(owner), platform(platform), store(store), challenge(challenge), photo(photo),
      composer(composer ? std::move(composer) : Composer(&PhotoJob::compose))
{
    connect(&composition, &QFutureWatcher<Composed>::finished, this,
            [this] { composed(composition.result()); });
    connect(&uploadJpeg, &QFutureWatcher<QByteArray>::finished, this, &PhotoJob::uploadWhenReady);
    platform.queue.after(
        delay, [this] { composeLater(); }, this);
}

QString PhotoJob::imagePath(const QString& documentsPath, const QString& chlgId)
{
    if (!isChallengeId(chlgId))
        return QString();
    return QDir(documentsPath).filePath(chlgId + QStringLiteral(".png"));
}

PhotoJob::Composed PhotoJob::compose(const QImage& photo, const std::optional<QImage>& logo)
{
    Composed result;
    result.composite = PhotoComposite::compose(photo, logo);
    result.png = PngEncoding::pngRepresentation(result.composite);
    return result;
}

void PhotoJob::composeLater()
{
    if (photo.isNull()) {
        // Nothing to store, so no album report will come.
        finishPart();
        settle();
        return;
    }
    if (!logo)
        logo = PhotoComposite::watermarkLogo(challenge.picLogoName, platform.documents.path());
    const Composer work = composer;
    // A full-size photo takes a while: off the main thread, so the wait prompt keeps spinning.
    // Everything it touches is a copy.
    composition.setFuture(
        QtConcurrent::run([work, photo = photo, logo = *logo] { return work(photo, logo); }));
}

void PhotoJob::huntWiped()
{
    if (wiped)
        return;
    wiped = true;
    // Still to be composed: the album copy gets the watermark it would have had.
    if (!logo && !photo.isNull())
        logo = PhotoComposite::watermarkLogo(challenge.picLogoName, platform.documents.path());
    settle();
}

void PhotoJob::composed(const Composed& result)
{
    const QImage taken = std::exchange(photo, QImage());
    if (result.composite.isNull()) {
        finishPart();
        settle();
        return;
    }
    if (platform.album)
        platform.album->savePng(
            result.composite, result.png, [this](const QString& error) { albumReported(error); },
            this);
    else
        albumReported(QStringLiteral("No photo album on this device"));
    if (wiped)
        return;

    // The challenge picture whole or not at all. One that cannot be stored is said with the save
    // error and leaves the challenge unanswered (the host would have nothing to see); the album
    // copy and the upload still keep the photo.
    const QString path = imagePath(platform.documents.path(), challenge.chlgId);
    if (!path.isEmpty() && WholeFile::replace(path, result.png).isEmpty()) {
        // The ID is digits only (imagePath), so its number names the same row.
        if (store.saveAnswer(challenge.chlgId.toLongLong(), challenge.chlgId) ==
            QuestStore::Write::Written)
            emit answerWritten();
    } else {
        saveFailed();
    }
    emit stored(taken);
    uploadStep(result.composite);
}

void PhotoJob::albumReported(const QString& error)
{
    if (!error.isEmpty())
        saveFailed();
    finishPart();
}

void PhotoJob::saveFailed()
{
    platform.alerts.show(tr("Save failed"), tr("Failed to save image"),
                         {QCoreApplication::translate("Alerts", "OK")});
}

void PhotoJob::uploadStep(const QImage& composite)
{
    if (!platform.http) {
        settle();
        return;
    }
    // The upload's copy is made while the probe runs, both off the main thread.
    uploadJpeg.setFuture(
        QtConcurrent::run([composite] { return PhotoUpload::jpegData(composite); }));
    probeReachability(*platform.http, platform.settings.reachabilityHost, this,
                      [this](bool connected) {
                          online = connected;
                          uploadWhenReady();
                      });
}

void PhotoJob::uploadWhenReady()
{
    if (uploadDecided || !online)
        return;
    // Offline, or wiped meanwhile: nothing to send, so no need to wait for the copy.
    if (*online && !wiped) {
        if (!uploadJpeg.isFinished())
            return;
        PhotoUpload::send(platform, uploadJpeg.result(), challenge.questName, challenge.chlgId,
                          challenge.teamName, challenge.title);
    }
    uploadDecided = true;
    settle();
}

void PhotoJob::settle()
{
    if (!waiting)
        return;
    waiting = false;
    emit settled();
    finishPart();
}

void PhotoJob::finishPart()
{
    if (--partsLeft == 0)
        deleteLater();
}
