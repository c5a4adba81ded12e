#pragma once

#include "core/MyBitmaps.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

// Runs the benchmarks of a program that needs an application object (the
// board object finds its resources through it; pictures need the codecs),
// on the offscreen platform unless another one is chosen. Benchmarks of
// windows pass QApplication.
template <typename TApp = QGuiApplication> int RunQtBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApp app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
