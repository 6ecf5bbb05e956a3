/*
 * Keeps a count of wrong PINs and the time of the next try in the preferences, and turns the count
 * into a lock. Callers ask secondsLeft() before a try and then report its outcome with
 * recordMiss() or recordMatch().
 */
#include "scoring/HostPinGate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <algorithm>

#include "platform/Clock.h"
#include "platform/Preferences.h"

namespace {

const QString missesKey = QStringLiteral("hostPinMisses");
const QString retryKey = QStringLiteral("hostPinRetryAt");
constexpr int maxDoublings = 12; // about 34 hours

} // namespace

HostPinGate::HostPinGate(Preferences& preferences, const Clock& clock)
    : preferences(preferences), clock(clock)
{
}

// Misses 1 and 2 cost nothing, the third gives 30 << 0 = 30 s, the fourth 60 s, the fifth 120 s.
// The cap stops at 30 << 12 = 122880 s and keeps the shift inside an int.
int HostPinGate::lockFor(qint64 misses)
{
    if (misses < freeMisses)
        return 0;
    return firstLockSeconds << std::min<qint64>(misses - freeMisses, maxDoublings);
}

int HostPinGate::secondsLeft() const
{
    const std::optional<QDateTime> retryAt = preferences.date(retryKey);
    if (!retryAt)
        return 0;
    // Rounds up, so 1 ms left still reads as 1 second and 0 means the time has really come.
    const qint64 left = (clock.now().msecsTo(*retryAt) + 999) / 1000;
    // A clock set back never makes the wait longer than the lock itself.
    return int(std::clamp<qint64>(left, 0, lockFor(preferences.integer(missesKey))));
}

int HostPinGate::recordMiss()
{
    const qint64 misses = preferences.integer(missesKey) + 1;
    preferences.setInteger(missesKey, misses);
    const int lock = lockFor(misses);
    if (lock > 0)
        preferences.setDate(retryKey, clock.now().addSecs(lock));
    preferences.synchronize();
    return lock;
}

void HostPinGate::recordMatch()
{
    preferences.remove(missesKey);
    preferences.remove(retryKey);
    preferences.synchronize();
}

// Minutes and hours round up, so the text never promises too short a wait: 121 s reads "3
// minutes".
QString HostPinGate::waitText(int seconds)
{
    if (seconds < 120)
        return seconds == 1 ? QCoreApplication::translate("HostPinGate", "1 second")
                            : QCoreApplication::translate("HostPinGate", "%1 seconds").arg(seconds);
    const int minutes = (seconds + 59) / 60;
    if (minutes < 120)
        return QCoreApplication::translate("HostPinGate", "%1 minutes").arg(minutes);
    return QCoreApplication::translate("HostPinGate", "%1 hours").arg((minutes + 59) / 60);
}
