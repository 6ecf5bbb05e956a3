#pragma once

#include <QString>

#include <functional>
#include <memory>

// One prepared sound. A screen makes a new one for every appearance and lets it go once finished.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play() = 0;
    // Runs once when playback has ended or could not happen. It runs last, so the owner may
    // destroy the player from inside it.
    std::function<void()> finished;
};

// The app's bundled sounds, found as :/sounds/<name>.<type>.
class Sounds {
public:
    virtual ~Sounds() = default;
    // A player prepared to play the resource; none when the resource is missing.
    virtual std::unique_ptr<SoundPlayer> fromResource(const QString& name, const QString& type) = 0;

    static QString resourcePath(const QString& name, const QString& type)
    {
        return QStringLiteral(":/sounds/") + name + QLatin1Char('.') + type;
    }
};
