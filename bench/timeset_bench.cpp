// The time selection's overview of one channel across a whole recording, for a short recording
// and a 1 GB one. The overview reads one word per overview pixel, so the long recording (3500
// times as many samples) should cost at most five times as much as the short one.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "analysis/timeselection.h"
#include "bench_recording.h"
#include "measure/datalogfile.h"

namespace {

constexpr std::int64_t kShort = 10'000;
constexpr std::int64_t kLong = 35'000'000;  // 15 words a sample: 1.05 GB
constexpr int kRepeats = 50;                // overviews per timing

// Temporary files of the benchmark: over 1 GB for the long recording, so a folder with room.
std::filesystem::path Folder() {
  return orv::bench::BenchFolder("orv-timeset-bench");
}

orv::RecordedHeader MakeRecording(const std::filesystem::path& folder, std::int64_t samples) {
  const auto path = folder / ("rec" + std::to_string(samples) + ".dat");
  orv::bench::WriteBenchRecording(path, samples);
  auto header = orv::ReadDataLogHeader(path);
  if (!header) std::abort();
  return *header.header;
}

// Seconds per overview of channel 7.
double Overview(const orv::RecordedHeader& header) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRepeats; ++i) {
    const orv::Overview o = orv::ReadOverview(header, 7);
    if (!o.filled) std::abort();
    benchmark::DoNotOptimize(o.cells.data());
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRepeats;
}

void BM_OverviewLongVsShort(benchmark::State& state) {
  const auto folder = Folder();
  std::filesystem::create_directories(folder);
  const auto shortHeader = MakeRecording(folder, kShort);
  const auto longHeader = MakeRecording(folder, kLong);
  double shortSeconds = 0;
  double longSeconds = 0;
  for (auto _ : state) {
    shortSeconds += Overview(shortHeader);
    longSeconds += Overview(longHeader);
  }
  std::filesystem::remove_all(folder);
  const auto n = static_cast<double>(state.iterations());
  state.counters["short_us"] = shortSeconds / n * 1e6;
  state.counters["long_us"] = longSeconds / n * 1e6;
  state.counters["ratio"] = longSeconds / shortSeconds;
  std::printf("overview of 500 pixels: %lld samples %.1f us, %lld samples %.1f us, ratio %.2f\n",
              static_cast<long long>(kShort), shortSeconds / n * 1e6, static_cast<long long>(kLong),
              longSeconds / n * 1e6, longSeconds / shortSeconds);
}
BENCHMARK(BM_OverviewLongVsShort)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
