#pragma once
// main() of a benchmark that paints: the toolkit on the offscreen platform, so that no display
// is needed, then the registered benchmarks. A benchmark of widgets passes QApplication.

#include <benchmark/benchmark.h>

#include <QGuiApplication>

namespace orv::bench {

template <class Application = QGuiApplication>
int RunOffscreenBenchmarks(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  Application app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace orv::bench
