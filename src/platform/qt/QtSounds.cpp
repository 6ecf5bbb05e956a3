#include "platform/qt/QtSounds.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
#include <QObject>
#include <QUrl>

namespace qtsounds {

class Handle;

// The Qt side of one resource, shared by every handle that plays it. Only the handle that
// started the latest playback hears its end.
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

    ~Playback() override
    {
        disconnect(&player, nullptr, this, nullptr);
        player.stop();
    }

    void play(Handle* handle);
    void release(Handle* handle)
    {
        if (owner == handle)
            owner = nullptr;
    }

private:
    void finish();

    QAudioOutput output;
    QMediaPlayer player;
    Handle* owner = nullptr;
};

// What a screen holds for one appearance: a name and, once played, a pointer to the shared
// pipeline. The end of playback reaches it only while it lives.
class Handle : public SoundPlayer {
public:
    Handle(QtSounds& sounds, Playback* (QtSounds::*find)(const QString&), QString resource)
        : sounds(sounds), find(find), resource(std::move(resource))
    {
    }

    ~Handle() override
    {
        if (playback)
            playback->release(this);
    }

    void play() override
    {
        if (!playback)
            playback = (sounds.*find)(resource);
        done = false;
        playback->play(this);
    }

    // Direct: the caller is a media signal or a queued call, never the screen itself.
    void end()
    {
        if (done)
            return;
        done = true;
        auto callback = finished; // the owner may drop us in there
        if (callback)
            callback();
    }

    void endLater()
    {
        QMetaObject::invokeMethod(
            &guard, [this] { end(); }, Qt::QueuedConnection);
    }

private:
    QtSounds& sounds;
    Playback* (QtSounds::*find)(const QString&);
    QString resource;
    Playback* playback = nullptr;
    bool done = false;
    // Queued ends die with the handle.
    QObject guard;
};

void Playback::play(Handle* handle)
{
    if (owner && owner != handle)
        owner->endLater(); // cut short by a newer appearance
    owner = handle;
    if (output.device().isNull()) {
        // No audio device: nothing to hear, but the owner still learns that it is over.
        owner = nullptr;
        handle->endLater();
        return;
    }
    player.stop();
    player.setPosition(0);
    player.play();
}

void Playback::finish()
{
    Handle* handle = owner;
    owner = nullptr;
    if (handle)
        handle->end();
}

} // namespace qtsounds

QtSounds::QtSounds() = default;

QtSounds::~QtSounds()
{
    qDeleteAll(playbacks);
}

qtsounds::Playback* QtSounds::playback(const QString& resource)
{
    auto it = playbacks.find(resource);
    if (it == playbacks.end())
        it = playbacks.insert(resource, new qtsounds::Playback(resource));
    return it.value();
}

std::unique_ptr<SoundPlayer> QtSounds::fromResource(const QString& name, const QString& type)
{
    const QString resource = resourcePath(name, type);
    if (!QFile::exists(resource))
        return nullptr;
    return std::make_unique<qtsounds::Handle>(*this, &QtSounds::playback, resource);
}
