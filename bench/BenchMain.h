#pragma once
// The benchmarks' main: a QApplication on the offscreen platform unless one is asked for,
// then the benchmarks the command line picks.
#include <QApplication>
#include <benchmark/benchmark.h>

inline int runBenchmarksInApp(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
