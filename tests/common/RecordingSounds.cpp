/*
 * Hands out players that make no sound but write their plays into the shared RecordingSounds,
 * which must outlive them. A player is active from play() until it finishes or is destroyed.
 */
#include "common/RecordingSounds.h"

#include <QFile>

class RecordedPlayer : public SoundPlayer {
public:
    RecordedPlayer(RecordingSounds& owner, QString name) : owner(owner), name(std::move(name)) {}
    ~RecordedPlayer() override { owner.active.removeAll(this); }

    void play() override
    {
        owner.played << name;
        if (!owner.active.contains(this))
            owner.active << this;
    }

    void finish()
    {
        owner.active.removeAll(this);
        // The callback runs from a copy, since it may replace `finished` or destroy this player.
        auto callback = finished;
        if (callback)
            callback();
    }

private:
    RecordingSounds& owner;
    QString name;
};

std::unique_ptr<SoundPlayer> RecordingSounds::fromResource(const QString& name, const QString& type)
{
    if (!QFile::exists(resourcePath(name, type)))
        return nullptr;
    created << name + QLatin1Char('.') + type;
    return std::make_unique<RecordedPlayer>(*this, name + QLatin1Char('.') + type);
}

void RecordingSounds::finishAll()
{
    // Callbacks can change `active`, so a copy is walked and players that have since gone are
    // skipped.
    const QList<SoundPlayer*> now = active;
    for (SoundPlayer* player : now)
        if (active.contains(player))
            static_cast<RecordedPlayer*>(player)->finish();
}
