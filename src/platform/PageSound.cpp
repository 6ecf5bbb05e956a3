#include "platform/PageSound.h"

#include "platform/Sounds.h"

PageSound::PageSound(Sounds* sounds, QString name) : sounds(sounds), name(std::move(name)) {}

PageSound::~PageSound() = default;

void PageSound::load()
{
    player = sounds ? sounds->fromResource(name, type) : nullptr;
    if (!player)
        return;
    SoundPlayer* current = player.get();
    current->finished = [this, current] {
        // Only the player that finished is let go; a newer one stays.
        if (player.get() == current)
            player.reset();
    };
}

void PageSound::play()
{
    if (player)
        player->play();
}
