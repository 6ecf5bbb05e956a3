#pragma once

#include <QList>
#include <QStringList>

#include "platform/Sounds.h"

// Sounds without an audio device: each player made and each play is written down, and a test
// says when playback is over. Missing resources give no player, as on the phone.
class RecordingSounds : public Sounds {
public:
    std::unique_ptr<SoundPlayer> fromResource(const QString& name, const QString& type) override;

    // "pageflip.mp3" for every player made, and for every play.
    QStringList created;
    QStringList played;
    // Players that have played and not yet finished.
    int playing() const { return int(active.size()); }
    // Ends every playing sound, as the device would once it is over.
    void finishAll();

private:
    friend class RecordedPlayer;
    QList<SoundPlayer*> active;
};
