#pragma once

#include <QProcessEnvironment>
#include <QSizeF>

class QScreen;

// How the window meets the screen. A phone screen is filled: the 320-point layouts are scaled
// by the screen's width / 320, and the height left over picks the layout. A desktop keeps the
// fixed phone-sized window.
struct ScreenFit {
    bool fill = false;
    qreal scale = 1; // on top of the scale the platform already applies

    // `screen` in logical pixels. Filled when asked for, on a phone shell, or on a screen no
    // wider than 480. A screen too wide for its height (a landscape monitor) is scaled by its
    // height instead, so the 480-point layout still fits whole.
    static ScreenFit choose(bool fullscreenAsked, bool phoneShell, QSizeF screen);

    // Phosh and Plasma Mobile say so in the session's environment.
    static bool isPhoneShell(const QProcessEnvironment& environment);

    // Applies `scale` to every window of the application, before the first is made. Qt draws
    // widgets wrongly below a factor of 1 (parts of them stay blank), so a scale that would
    // take it there is applied as 1 and what is left returned, for the layout to be drawn at
    // its own size and shrunk; 1 when nothing is left.
    static qreal apply(qreal scale, const QProcessEnvironment& environment);
};
