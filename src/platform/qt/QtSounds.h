#pragma once

#include "platform/Sounds.h"

#include <QHash>

namespace qtsounds {
class Playback;
}

// Sounds on Qt Multimedia. Where there is no audio device a player reports finished at once.
// Each resource has one media pipeline, made when it is first played and kept until the sounds go:
// GStreamer may still call into a pipeline being torn down, so screens never destroy one; their
// players are light handles onto it.
class QtSounds : public Sounds {
public:
    QtSounds();
    ~QtSounds() override;
    QtSounds(const QtSounds&) = delete;
    QtSounds& operator=(const QtSounds&) = delete;

    std::unique_ptr<SoundPlayer> fromResource(const QString& name, const QString& type) override;

    // How many pipelines exist so far (one per resource ever played).
    int pipelineCount() const { return static_cast<int>(playbacks.size()); }

private:
    qtsounds::Playback* playback(const QString& resource);

    QHash<QString, qtsounds::Playback*> playbacks;
};
