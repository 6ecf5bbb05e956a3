#pragma once

#include <QtGlobal>

// An alert's title and message, as the hunt flow shows them.
struct Notice {
    const char* title;
    const char* message;
};

// Shown by the interpreter for a quest code and by the hunt reset for a quest restart.
inline constexpr Notice noInternet{
    QT_TRANSLATE_NOOP("HuntNotices", "No Internet Connection"),
    QT_TRANSLATE_NOOP("HuntNotices", "You need a connection to download quest data. Please move to "
                                     "an area with signal and try again.")};
