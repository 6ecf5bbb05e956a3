#pragma once

#include <QString>

class Preferences;
struct Platform;

// How a challenge screen refuses answers once the hunt's time is up. The screen copies
// "timerExpired" into its own field each time it appears and tests that copy before it records.
namespace TimerExpiredCheck {

// The screen's copy; empty when nothing is stored.
QString copy(const Preferences& preferences);

// True when `timerExpired` (the copy) says the time is up. Then the app delegate is asked for the
// time's-up popup and the caller records nothing and stays open.
bool timeIsUp(Platform& platform, const QString& timerExpired);

} // namespace TimerExpiredCheck
