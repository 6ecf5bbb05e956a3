#pragma once

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

// Helpers shared by the fuzz targets. A broken invariant aborts, so libFuzzer keeps the input and
// a replay of it fails.

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// The Qt application the store, preferences and images expect; made once per process.
inline void fuzzApplication()
{
    static int argc = 1;
    static char name[] = "larkway-fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        // The console lines of millions of inputs would only slow the run.
        qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false");
        static QCoreApplication app(argc, argv);
    }
}
