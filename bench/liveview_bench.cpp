// The live view's painting per sample, as the measurement window drives it: 15 chosen channels,
// every one drawn, the view shown on the offscreen platform at its default size. Each sample is
// shown and the window system's repaint run, once painting only what the sample changed (the
// graph's new column, the value labels that moved, the list cells whose text changed) and once
// painting the whole view again for every sample (the graph from the run's points, every list
// cell set again, every control over it), over the same samples in the same run.
//
// ratio = CPU per sample, only what changed / CPU per sample, the whole view. It is to stay at
// most 0.25. Reported per mode: graph_us and full_us, CPU microseconds per sample. Samples run
// across three wraps of the graph, so the clean grid of each new run is part of the cost.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "base/canvas.h"
#include "base/clock.h"
#include "common/settings.h"
#include "ecu/session.h"
#include "measure/tviewdatform.h"
#include "offscreen_main.h"
#include "recorders.h"

namespace {

using namespace orv;

constexpr int kChannels = 15;
constexpr int kSamples = 3 * 396 + 100;

// Engine values as they move: a few change with every sample, most slowly or not at all.
std::vector<double> Values(int sample) {
  std::vector<double> v(kChannels);
  for (int i = 0; i < kChannels; ++i) {
    const double slow = std::floor(sample / (10.0 * (i + 1)));
    v[static_cast<std::size_t>(i)] =
        i < 3 ? 1000.0 + 500.0 * std::sin(0.03 * sample * (i + 1)) : 20.0 * i + slow;
  }
  return v;
}

struct LiveView {
  RecordingMessageBoxes boxes;
  ScriptedDialogs dialogs;
  RecordingShell shell;
  SteadyClock clock;
  Session session{Services{boxes, dialogs, shell, clock}};
  std::vector<std::vector<double>> samples;

  explicit LiveView(bool graph) {
    session.settings = DefaultSettings();
    session.settings.channelCount = kChannels;
    session.settings.liveViewGraphOn = graph;
    ParamList& list = session.paramList;
    TSetClass& set = list.graphSet;
    for (int i = 0; i < kChannels; ++i) {
      TDataClass& c = list.channels[static_cast<std::size_t>(i)];
      c.Name = "Channel " + std::to_string(i + 1);
      c.Label = "C" + std::to_string(i + 1);
      c.MetricUnit = "rpm";
      set.Select[i] = 1;
      set.Scale[i] = i < 3 ? 200.0f : 20.0f;
      set.Displ[i] = 2 * i;
      set.Color[i] = Rgb(40 + 12 * i, 200 - 10 * i, (50 * i) & 0xFF);
    }
    for (int s = 0; s < kSamples; ++s)
      samples.push_back(Values(s));
  }

  // CPU seconds per sample for one pass over the samples in a fresh view.
  double Pass(bool whole) {
    TViewDatForm form(session);
    form.FormShow();
    form.show();
    QApplication::processEvents();
    std::vector<QLineEdit*> cells;
    if (!session.settings.liveViewGraphOn)
      for (int i = 1; i <= kChannels; ++i)
        cells.push_back(form.findChild<QLineEdit*>("MaskEdit" + QString::number(i)));
    const std::clock_t start = std::clock();
    for (const auto& v : samples) {
      form.ShowValues(v, -1);
      if (whole) {
        // A line edit lays its text out again when it is set, even to the same text.
        for (QLineEdit* cell : cells)
          cell->setText(cell->text());
        form.Redraw();
      }
      QApplication::processEvents();
    }
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    form.CloseFromOwner();
    return seconds / kSamples;
  }
};

void Report(benchmark::State& state, const char* mode, double changed, double whole) {
  const auto n = static_cast<double>(state.iterations());
  state.counters["changed_us"] = changed / n * 1e6;
  state.counters["full_us"] = whole / n * 1e6;
  state.counters["ratio"] = changed / whole;
  std::printf("live %s per sample: only what changed %.1f us, whole view %.1f us, ratio %.3f\n",
              mode, changed / n * 1e6, whole / n * 1e6, changed / whole);
}

void Run(benchmark::State& state, bool graph) {
  LiveView view(graph);
  view.Pass(false);  // fonts and glyph caches warm
  double changed = 0;
  double whole = 0;
  for (auto _ : state) {
    changed += view.Pass(false);
    whole += view.Pass(true);
  }
  Report(state, graph ? "graph" : "list", changed, whole);
}

void BM_LiveGraphSample(benchmark::State& state) {
  Run(state, true);
}
BENCHMARK(BM_LiveGraphSample)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LiveListSample(benchmark::State& state) {
  Run(state, false);
}
BENCHMARK(BM_LiveListSample)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return orv::bench::RunOffscreenBenchmarks<QApplication>(argc, argv);
}
