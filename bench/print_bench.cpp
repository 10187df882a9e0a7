// A recording's chart rendered to a PDF page the way orv-tool dat plot and printing make it
// (open, recompute the columns of the whole recording, draw on an A4 landscape PDF printer):
// a 1 GB recording of 35 million samples against one of 10,000. The chart holds one value a
// pixel column whatever the length, so the ratio is to stay at most 5.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "bench_recording.h"
#include "offscreen_main.h"
#include "orvtool/plot_qt.h"

namespace {

constexpr std::int64_t kShort = 10'000;
// 30 bytes a sample: just over 1 GB.
constexpr std::int64_t kLong = 35'800'000;
constexpr int kRepeats = 5;  // PDFs per timing

std::filesystem::path Folder() {
  return orv::bench::BenchFolder("orv-print-bench");
}

std::filesystem::path MakeRecording(const std::filesystem::path& folder, std::int64_t samples) {
  const auto path = folder / ("rec" + std::to_string(samples) + ".dat");
  orv::bench::WriteBenchRecording(path, samples);
  return path;
}

// Seconds per PDF of the whole recording.
double Plot(const std::filesystem::path& recording, const std::filesystem::path& pdf) {
  const std::vector<std::string> args = {"dat", "plot", recording.string(), pdf.string()};
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRepeats; ++i) {
    std::ostringstream err;
    if (orv::tool::RunPlot(args, err) != 0) {
      std::fprintf(stderr, "%s", err.str().c_str());
      std::abort();
    }
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRepeats;
}

void BM_PdfLongVsShort(benchmark::State& state) {
  const auto folder = Folder();
  std::filesystem::create_directories(folder);
  const auto shortPath = MakeRecording(folder, kShort);
  const auto longPath = MakeRecording(folder, kLong);
  const auto bytes = std::filesystem::file_size(longPath);
  double shortSeconds = 0;
  double longSeconds = 0;
  for (auto _ : state) {
    shortSeconds += Plot(shortPath, folder / "short.pdf");
    longSeconds += Plot(longPath, folder / "long.pdf");
  }
  std::filesystem::remove_all(folder);
  const auto n = static_cast<double>(state.iterations());
  state.counters["short_ms"] = shortSeconds / n * 1e3;
  state.counters["long_ms"] = longSeconds / n * 1e3;
  state.counters["ratio"] = longSeconds / shortSeconds;
  std::printf("chart to PDF: %lld samples %.1f ms, %lld samples (%.2f GB) %.1f ms, ratio %.2f\n",
              static_cast<long long>(kShort), shortSeconds / n * 1e3, static_cast<long long>(kLong),
              static_cast<double>(bytes) / (1 << 30), longSeconds / n * 1e3,
              longSeconds / shortSeconds);
}
BENCHMARK(BM_PdfLongVsShort)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // The same offscreen platform orv-tool runs on.
  return orv::bench::RunOffscreenBenchmarks(argc, argv);
}
