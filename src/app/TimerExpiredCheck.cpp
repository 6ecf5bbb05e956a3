/*
 * Hands a screen the stored hunt state and later judges that copy, so a change in the store goes
 * unnoticed until the screen copies again.
 */
#include "app/TimerExpiredCheck.h"

#include "app/PreferenceKeys.h"
#include "platform/ApplicationDelegate.h"
#include "platform/Platform.h"

namespace TimerExpiredCheck {

QString copy(const Preferences& preferences)
{
    return getTimerExpired(preferences).value_or(QString());
}

bool timeIsUp(Platform& platform, const QString& timerExpired)
{
    if (timerExpired != HuntState::expired)
        return false;
    // Without a delegate no popup appears, yet the result is still true.
    if (platform.delegate)
        platform.delegate->showTimePopUp();
    return true;
}

} // namespace TimerExpiredCheck
