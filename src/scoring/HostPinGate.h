#pragma once

#include <QtGlobal>

class Clock;
class Preferences;
class QString;

// How often the host PIN may be tried. Three wrong PINs in a row close the prompt for 30 s, and
// each further miss doubles that; the right PIN starts the count again. The count and the time
// of the next try are kept in the preferences, so closing the app resets nothing.
class HostPinGate {
public:
    static constexpr int freeMisses = 3;
    static constexpr int firstLockSeconds = 30;

    HostPinGate(Preferences& preferences, const Clock& clock);

    // Seconds until the next try is allowed; 0 when it is now.
    int secondsLeft() const;
    // Counts a wrong PIN; the seconds the prompt now stays closed (0: none).
    int recordMiss();
    void recordMatch();

    // "30 seconds", "4 minutes": how long a wait is, for the host.
    static QString waitText(int seconds);

private:
    static int lockFor(qint64 misses);

    Preferences& preferences;
    const Clock& clock;
};
