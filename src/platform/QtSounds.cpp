#include "platform/QtSounds.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
#include <QObject>
#include <QUrl>

namespace {

// The Qt side of a player. It outlives its owner until the event loop comes round, so the owner
// may let go of the player from inside `finished`, even while a media signal is being handled.
class Playback : public QObject {
public:
    explicit Playback(const QString& resource)
    {
        player.setAudioOutput(&output);
        player.setSource(QUrl(QStringLiteral("qrc") + resource));
        connect(&player, &QMediaPlayer::mediaStatusChanged, this,
                [this](QMediaPlayer::MediaStatus status) {
                    if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
                        finish();
                });
        connect(&player, &QMediaPlayer::errorOccurred, this, [this] { finish(); });
    }

    void play()
    {
        if (output.device().isNull()) {
            // No audio device: nothing to hear, but the owner still learns that it is over.
            QMetaObject::invokeMethod(
                this, [this] { finish(); }, Qt::QueuedConnection);
            return;
        }
        player.play();
    }

    std::function<void()> onDone;

private:
    void finish()
    {
        if (done)
            return;
        done = true;
        auto callback = onDone; // the owner may drop us in there
        if (callback)
            callback();
    }

    QAudioOutput output;
    QMediaPlayer player;
    bool done = false;
};

// Screens make a player at every appearance, most of which never play. The media pipeline
// (and with it the audio back end, its threads and its sound server connection) is built only
// when the sound is played, so an appearance costs no more than a name.
class QtSoundPlayer : public SoundPlayer {
public:
    explicit QtSoundPlayer(const QString& resource) : resource(resource) {}

    ~QtSoundPlayer() override
    {
        if (!playback)
            return;
        playback->onDone = nullptr;
        playback->deleteLater();
    }

    void play() override
    {
        if (!playback) {
            playback = new Playback(resource);
            playback->onDone = [this] {
                auto callback = finished;
                if (callback)
                    callback();
            };
        }
        playback->play();
    }

private:
    QString resource;
    Playback* playback = nullptr;
};

} // namespace

std::unique_ptr<SoundPlayer> QtSounds::fromResource(const QString& name, const QString& type)
{
    const QString resource = resourcePath(name, type);
    if (!QFile::exists(resource))
        return nullptr;
    return std::make_unique<QtSoundPlayer>(resource);
}
