#pragma once

#include "platform/Sounds.h"

// Sounds on Qt Multimedia. Where there is no audio device a player reports finished at once.
class QtSounds : public Sounds {
public:
    std::unique_ptr<SoundPlayer> fromResource(const QString& name, const QString& type) override;
};
