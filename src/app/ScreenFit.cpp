/*
 * Decides whether the window fills the screen and at what scale, then hands that scale to Qt.
 * choose is plain arithmetic on its arguments, isPhoneShell works out one of them from the
 * environment, and apply changes a factor that holds for the whole process.
 */
#include "app/ScreenFit.h"

#include <QtGui/private/qhighdpiscaling_p.h>

#include "ui/Storyboard.h"

namespace {

constexpr qreal phoneWidthLimit = 480;
constexpr qreal shortestLayout = 480;

} // namespace

ScreenFit ScreenFit::choose(bool fullscreenAsked, bool phoneShell, QSizeF screen)
{
    ScreenFit fit;
    // Without a usable size the defaults stay, and the divisions below never meet a zero.
    if (screen.width() <= 0 || screen.height() <= 0)
        return fit;
    fit.fill = fullscreenAsked || phoneShell || screen.width() <= phoneWidthLimit;
    if (!fit.fill)
        return fit;
    fit.scale = screen.width() / Storyboard::screenWidth;
    // A filled 1920 by 1080 screen first gets 6, which leaves a height of 180, so the scale
    // becomes 1080 / 480 = 2.25.
    if (screen.height() / fit.scale < shortestLayout)
        fit.scale = screen.height() / shortestLayout;
    return fit;
}

bool ScreenFit::isPhoneShell(const QProcessEnvironment& environment)
{
    const auto has = [&](const char* name, const char* word) {
        return environment.value(QLatin1String(name))
            .contains(QLatin1String(word), Qt::CaseInsensitive);
    };
    // PLASMA_PLATFORM is "phone:handset" on Plasma Mobile; Phosh names itself as the desktop.
    return has("PLASMA_PLATFORM", "phone") || has("XDG_CURRENT_DESKTOP", "phosh") ||
           has("XDG_SESSION_DESKTOP", "phosh");
}

qreal ScreenFit::apply(qreal scale, const QProcessEnvironment& environment)
{
    // Qt's global factor is the one QT_SCALE_FACTOR sets; ours multiplies what the user gave.
    bool ok = false;
    qreal base = environment.value(QStringLiteral("QT_SCALE_FACTOR")).toDouble(&ok);
    // A missing, unreadable, zero or negative factor counts as 1.
    if (!ok || base <= 0)
        base = 1;
    const qreal factor = base * scale;
    // With base 1 and scale 0.75 Qt gets 1 and 0.75 is returned; with base 2 Qt gets 1.5 and 1 is
    // returned.
    QHighDpiScaling::setGlobalFactor(qMax(factor, qreal(1)));
    return factor < 1 ? factor : 1;
}
