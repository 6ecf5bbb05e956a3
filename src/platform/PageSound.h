#pragma once

#include <QString>

#include <memory>

class Sounds;
class SoundPlayer;

// A page sound ("pageflip" or "pageflipback", mp3) as a screen holds it: loaded anew in every
// appearance, released once it has played, so it plays at most once per appearance.
class PageSound {
public:
    PageSound(Sounds* sounds, QString name);
    ~PageSound();

    // A new player in place of the old one; none when the resource or the sound service is missing.
    void load();
    // Plays what is loaded; nothing when nothing is.
    void play();
    bool loaded() const { return player != nullptr; }

    static inline const QString pageflip = QStringLiteral("pageflip");
    static inline const QString pageflipback = QStringLiteral("pageflipback");
    static inline const QString type = QStringLiteral("mp3");

private:
    Sounds* sounds;
    QString name;
    std::unique_ptr<SoundPlayer> player;
};
