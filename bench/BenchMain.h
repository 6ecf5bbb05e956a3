#pragma once
// What every bench's main ends with, and the set-up of the benches that build real screens.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "ui/AppFonts.h"

inline int runBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Offscreen unless a platform is named, quiet logs, and the app's faces, as the screens expect.
inline void prepareScreens()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.info=false;*.debug=false");
}

inline int runScreenBenchmarks(int argc, char** argv)
{
    prepareScreens();
    QApplication app(argc, argv);
    AppFonts::registerFonts();
    return runBenchmarks(argc, argv);
}
