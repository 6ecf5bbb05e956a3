#pragma once

#include <QByteArray>
#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QuestStore;
struct Platform;

// A photo once taken or picked, on its way into the hunt: after the wait prompt's delay it is
// watermarked off the main thread, saved to the album, stored as the challenge's "<id>.png" and
// answer, and uploaded when the probe finds the device online. It belongs to the hunt, not to
// the screen that took it, so leaving the screen loses nothing. A screen showing the same
// challenge follows it through the signals; a late album failure is told over whatever screen
// is current.
class PhotoJob : public QObject {
    Q_OBJECT

public:
    static constexpr double delay = 0.75;

    // What the photo answers, as it stood when the photo was taken.
    struct Challenge {
        QString chlgId;
        QString picLogoName;
        QString questName;
        QString teamName;
        QString title; // for the organiser's board; the row id means nothing there
    };
    struct Composed {
        QImage composite;
        QByteArray png;
    };
    using Composer =
        std::function<Composed(const QImage& photo, const std::optional<QImage>& logo)>;

    // Starts the work on `photo` with `composer` (the real composition when empty) under
    // `owner` (the hunt), storing its answer in the hunt's `store`; a null photo (nothing that
    // can be composed was taken) only ends the wait.
    PhotoJob(Platform& platform, QuestStore& store, const Challenge& challenge, const QImage& photo,
             Composer composer, QObject* owner);
    // The challenge's picture file; empty for an id that cannot name one.
    static QString imagePath(const QString& documentsPath, const QString& chlgId);

    // The real composition: watermark, then the PNG of the stored picture.
    static Composed compose(const QImage& photo, const std::optional<QImage>& logo);

    // The hunt this photo answers was wiped by a reset. The album copy is the player's own
    // photo and is still made; the challenge picture, the answer and the upload belonged to the
    // wiped hunt and are dropped. The wait ends now.
    void huntWiped();

    const QString& challengeId() const { return challenge.chlgId; }
    // Until `settled`: the players are still waiting on this photo.
    bool isWaiting() const { return waiting; }

signals:
    // The composite is stored; `photo` is the picture as taken.
    void stored(const QImage& photo);
    // The wait is over: the photo is stored (or there was none) and the probe has answered.
    void settled();
    // The challenge's answer was written, for the screens that list answers.
    void answerWritten();

private:
    void composeLater();
    void composed(const Composed& result);
    void albumReported(const QString& error);
    void saveFailed();
    void uploadStep(const QImage& composite);
    void uploadWhenReady();
    void settle();
    void finishPart();

    Platform& platform;
    QuestStore& store;
    Challenge challenge;
    QImage photo;
    Composer composer;
    // Read when the composition starts, or at a wipe, before the reset removes the quest's logo.
    std::optional<std::optional<QImage>> logo;
    QFutureWatcher<Composed> composition;
    QFutureWatcher<QByteArray> uploadJpeg; // made on a worker while the probe runs
    std::optional<bool> online;            // the probe's answer, once it came
    bool uploadDecided = false;
    bool waiting = true;
    bool wiped = false;
    int partsLeft = 2; // the album's report and the end of the wait
};
