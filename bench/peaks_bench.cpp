// Peaks on a 1 GB recording of 35.8 million samples.
//
// first draw: opening the recording and drawing its chart the way the main window does (read
// the header, compute the columns, paint them), with peaks (the summary loaded from its cache,
// every column's band worked out) against without. The bands come from whole blocks of the
// summary and the few samples at the column edges, so the ratio is to stay at most 3.
//
// build: making the summary reads the file once; its speed against `cat FILE > /dev/null`
// with the file in the page cache for both is to be at least 0.8.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "analysis/chartrender.h"
#include "analysis/peaks/peakcache.h"
#include "analysis/recordeddata.h"
#include "bench_recording.h"
#include "measure/datalogfile.h"
#include "offscreen_main.h"
#include "ui/qpaintercanvas_qt.h"

namespace {

using namespace orv;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kLong = 35'800'000;  // 30 bytes a sample: just over 1 GB

class NoBoxes : public MessageBoxes {
 public:
  void Show(std::string_view body, std::string_view, MsgStyle) override {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(body.size()), body.data());
    std::abort();
  }
  bool Ask(std::string_view body, std::string_view caption) override {
    Show(body, caption, MsgStyle::Warning);
    return false;
  }
};

std::filesystem::path Folder() {
  return orv::bench::BenchFolder("orv-peaks-bench");
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Open, recompute and paint, as the main window does for a file just opened.
double FirstDraw(const std::filesystem::path& file, const std::filesystem::path& cache, bool peaks,
                 QImage& image) {
  NoBoxes boxes;
  const auto start = Clock::now();
  RecordedData data;
  if (!OpenRecording(file, data, boxes)) std::abort();
  for (int c = 0; c < bench::kBenchChannels; ++c)
    data.header.GraphSet.Select[c] = 1;
  ChartLayout layout;
  LayoutChart(layout, 1000, 1440, data, kGraphExtended);
  std::optional<PeakResult> summary;
  if (peaks) {
    summary = LoadCachedPeaks(file, cache);
    if (!summary) std::abort();
  }
  if (!CalcDatMassiv(data, layout, kUnitsMetric, boxes, summary ? &summary->summary : nullptr))
    std::abort();
  if (data.view.HasPeaks != peaks) std::abort();
  QPainter painter(&image);
  QPainterCanvas canvas(painter);
  Draw(canvas, kTargetScreen, 1.0f, 1.0f, 0.0f, 0.0f, data, layout, ChartStyle{});
  canvas.Flush();
  painter.end();
  return Seconds(start);
}

double Cat(const std::filesystem::path& file) {
  const std::string command = "cat '" + file.string() + "' > /dev/null";
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) std::abort();
  return Seconds(start);
}

double Build(const std::filesystem::path& file, PeakSummary& out) {
  const auto start = Clock::now();
  SampleFile samples;
  if (!samples.Open(file)) std::abort();
  const DataLogHeaderResult header = ReadDataLogHeader(file);
  if (!header) std::abort();
  const PeakSource source = PeakSourceOf(*header.header, samples.Size());
  auto built =
      BuildPeakSummary(samples, source, PeakBlockSamples(source.sampleCount, source.channelCount));
  if (!built) std::abort();
  out = std::move(*built);
  return Seconds(start);
}

struct Setup {
  std::filesystem::path folder = Folder();
  std::filesystem::path file = folder / "long.dat";
  std::filesystem::path cache = folder / "cache";

  Setup() {
    std::filesystem::create_directories(folder);
    bench::WriteBenchRecording(file, kLong);
    Cat(file);  // into the page cache
  }
  ~Setup() { std::filesystem::remove_all(folder); }
};

void BM_Peaks(benchmark::State& state) {
  Setup setup;
  const auto bytes = static_cast<double>(std::filesystem::file_size(setup.file));
  QImage image(4000, 1500, QImage::Format_RGB32);
  if (!LoadOrBuildPeaks(setup.file, setup.cache)) std::abort();  // the summary exists

  double plain = 1e9;
  double banded = 1e9;
  double cat = 1e9;
  double build = 1e9;
  for (auto _ : state) {
    plain = std::min(plain, FirstDraw(setup.file, setup.cache, false, image));
    banded = std::min(banded, FirstDraw(setup.file, setup.cache, true, image));
    PeakSummary summary;
    cat = std::min(cat, Cat(setup.file));
    build = std::min(build, Build(setup.file, summary));
    benchmark::DoNotOptimize(summary.blockLow.data());
  }
  state.counters["plain_ms"] = plain * 1e3;
  state.counters["peaks_ms"] = banded * 1e3;
  state.counters["draw_ratio"] = banded / plain;
  state.counters["cat_ms"] = cat * 1e3;
  state.counters["build_ms"] = build * 1e3;
  state.counters["build_vs_cat"] = cat / build;
  std::printf(
      "%.2f GB: first draw %.1f ms plain, %.1f ms with peaks (ratio %.2f); cat %.0f ms, summary "
      "build %.0f ms (%.2f GB/s, %.2f of cat's speed)\n",
      bytes / (1 << 30), plain * 1e3, banded * 1e3, banded / plain, cat * 1e3, build * 1e3,
      bytes / build / (1 << 30), cat / build);
}
BENCHMARK(BM_Peaks)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  return orv::bench::RunOffscreenBenchmarks(argc, argv);
}
