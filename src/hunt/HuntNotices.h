#pragma once

// An alert's title and message, as the hunt flow shows them.
struct Notice {
    const char* title;
    const char* message;
};

// Shown by the interpreter for a quest code and by the hunt reset for a quest restart.
inline constexpr Notice noInternet{"No Internet Connection",
                                   "You need a connection to download quest data. Please move to "
                                   "an area with signal and try again."};
