// Recomputing the chart's columns for the whole of a short and of a very long recording on a
// plot of 1900 columns. Only the sample each column shows is read, so the long recording (a
// thousand times as many samples) should cost at most five times as much as the short one.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/recordeddata.h"
#include "base/lebytes.h"
#include "base/services.h"
#include "bench_recording.h"
#include "lists/graphset.h"
#include "lists/paramlist.h"
#include "measure/datalogfile.h"
#include "recorders.h"

namespace {

constexpr std::int64_t kShort = 10'000;
constexpr std::int64_t kLong = 10'000'000;
constexpr int kRepeats = 20;  // recomputes per timing

// Temporary files of the benchmark: 300 MB for the long recording, so a folder with room.
std::filesystem::path Folder() {
  return orv::bench::BenchFolder("orv-recompute-bench", 1ull << 30);
}

// A version 1.4 recording of `samples` records of 15 word channels, 20 ms apart.
std::filesystem::path MakeRecording(const std::filesystem::path& folder, std::int64_t samples) {
  const auto path = folder / ("rec" + std::to_string(samples) + ".dat");
  orv::bench::WriteBenchRecording(path, samples);
  return path;
}

// Seconds per full-window recompute on a plot of 1900 columns.
double Recompute(const std::filesystem::path& path) {
  orv::RecordingMessageBoxes boxes;
  orv::RecordedData data;
  if (!orv::OpenRecording(path, data, boxes)) std::abort();
  orv::ChartLayout layout;
  layout.PlotLeft = 40;
  layout.PlotRight = 1940;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRepeats; ++i) {
    data.view.TimeStart = 0.0f;
    data.view.TimeEnd = static_cast<float>(data.header.Duration);
    if (!orv::CalcDatMassiv(data, layout, orv::kUnitsMetric, boxes)) std::abort();
    benchmark::DoNotOptimize(data.view.DatMassiv[0].data());
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRepeats;
}

void BM_RecomputeLongVsShort(benchmark::State& state) {
  const auto folder = Folder();
  std::filesystem::create_directories(folder);
  const auto shortPath = MakeRecording(folder, kShort);
  const auto longPath = MakeRecording(folder, kLong);
  double shortSeconds = 0;
  double longSeconds = 0;
  for (auto _ : state) {
    shortSeconds += Recompute(shortPath);
    longSeconds += Recompute(longPath);
  }
  std::filesystem::remove_all(folder);
  const auto n = static_cast<double>(state.iterations());
  state.counters["short_us"] = shortSeconds / n * 1e6;
  state.counters["long_us"] = longSeconds / n * 1e6;
  state.counters["ratio"] = longSeconds / shortSeconds;
  std::printf("recompute of 1900 columns: %lld samples %.1f us, %lld samples %.1f us, ratio %.2f\n",
              static_cast<long long>(kShort), shortSeconds / n * 1e6, static_cast<long long>(kLong),
              longSeconds / n * 1e6, longSeconds / shortSeconds);
}
BENCHMARK(BM_RecomputeLongVsShort)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
