// One cursor step (move the line, show the time and the 15 values under it) on a 1 GB recording
// of 35 million samples against the same on one of 10,000 samples. The cursor reads only the
// chart's column values, so the two should cost the same: the ratio is to stay at most 2.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "analysis/cursor.h"
#include "analysis/recordeddata.h"
#include "bench_recording.h"
#include "recorders.h"

namespace {

constexpr std::int64_t kShort = 10'000;
constexpr std::int64_t kLong = 35'000'000;  // 15 channels: 1.05 GB of samples
constexpr int kSteps = 200'000;             // cursor steps per timing

// "Extended mode" on a 970-pixel scroll box: 1900 columns, the chart scrolls under the line.
constexpr orv::CursorFrame kFrame{40, 1940, 1960, 970, 0};

class BenchScroll final : public orv::CursorScroll {
 public:
  int Position() const override { return pos_; }
  void ScrollTo(int position) override {
    pos_ = position < 0 ? 0 : (position > kMax ? kMax : position);
  }

 private:
  static constexpr int kMax = kFrame.imageWidth - kFrame.boxClientWidth;
  int pos_ = 0;
};

// Temporary files of the benchmark: over 1 GB for the long recording, so a folder with room.
std::filesystem::path Folder() {
  return orv::bench::BenchFolder("orv-cursor-bench");
}

// Opens a recording of `samples` records and computes its columns for the whole of it.
void Load(const std::filesystem::path& folder, std::int64_t samples, orv::RecordedData& data) {
  const auto path = folder / ("rec" + std::to_string(samples) + ".dat");
  orv::bench::WriteBenchRecording(path, samples);
  orv::RecordingMessageBoxes boxes;
  if (!orv::OpenRecording(path, data, boxes)) std::abort();
  for (int c = 0; c < orv::bench::kBenchChannels; ++c)
    data.header.GraphSet.Select[static_cast<std::size_t>(c)] = 1;
  orv::ChartLayout layout;
  layout.PlotLeft = kFrame.plotLeft;
  layout.PlotRight = kFrame.plotRight;
  layout.BoxClientWidth = kFrame.boxClientWidth;
  if (!orv::CalcDatMassiv(data, layout, orv::kUnitsMetric, boxes)) std::abort();
}

// Seconds per step, walking the line over the whole plot and back, one pixel a step.
double Steps(const orv::RecordedData& data) {
  BenchScroll scroll;
  orv::ChartCursor cursor(data, scroll);
  cursor.FormRedraw(kFrame);
  const int span = kFrame.plotRight - kFrame.plotLeft;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kSteps; ++i) {
    cursor.MoveBy((i / span) % 2 == 0 ? 1 : -1);
    benchmark::DoNotOptimize(cursor.ValueText(14).data());
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kSteps;
}

void BM_CursorStepLongVsShort(benchmark::State& state) {
  const auto folder = Folder();
  std::filesystem::create_directories(folder);
  orv::RecordedData shortData;
  orv::RecordedData longData;
  Load(folder, kShort, shortData);
  Load(folder, kLong, longData);
  std::filesystem::remove_all(folder);

  double shortSeconds = 0;
  double longSeconds = 0;
  for (auto _ : state) {
    shortSeconds += Steps(shortData);
    longSeconds += Steps(longData);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["short_ns"] = shortSeconds / n * 1e9;
  state.counters["long_ns"] = longSeconds / n * 1e9;
  state.counters["ratio"] = longSeconds / shortSeconds;
  std::printf("cursor step: %lld samples %.1f ns, %lld samples %.1f ns, ratio %.2f\n",
              static_cast<long long>(kShort), shortSeconds / n * 1e9, static_cast<long long>(kLong),
              longSeconds / n * 1e9, longSeconds / shortSeconds);
}
BENCHMARK(BM_CursorStepLongVsShort)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
