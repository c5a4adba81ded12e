#pragma once

#include "core/MyBitmaps.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <functional>

// Runs the benchmarks of a program that needs an application object (the
// board object finds its resources through it; pictures need the codecs),
// on the offscreen platform unless another one is chosen. Benchmarks of
// windows pass QApplication.
// beforeExit, when given, runs while the application object still exists
// (windows made by the benchmarks are freed there).
template <class Application = QGuiApplication>
int RunQtBenchmarks(int argc, char** argv, const std::function<void()>& beforeExit = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeExit)
        beforeExit();
    return 0;
}
