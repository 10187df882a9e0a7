// The text export of a long recording against the floor of any such export: a plain loop that
// reads the same words and prints them with printf("%.2f\t"). The export does more per value
// (the channel's conversion, the number picture's rounding, a temporary file flushed to the
// disk and renamed), and should still take at most 0.6 of the plain loop's time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/tableexport.h"
#include "analysis/textexport.h"
#include "base/atomicfile.h"
#include "base/lebytes.h"
#include "bench_recording.h"
#include "lists/graphset.h"
#include "lists/paramlist.h"
#include "measure/datalogfile.h"

namespace {

constexpr int kSamples = 200000;
constexpr int kChannels = orv::bench::kBenchChannels;

// A version 1.4 recording: 15 word channels with 0 to 4 fraction bits, values that move.
std::filesystem::path MakeRecording() {
  const auto folder = std::filesystem::temp_directory_path() / "orv-export-bench";
  std::filesystem::create_directories(folder);
  const auto path = folder / "long.dat";
  if (std::filesystem::exists(path)) return path;
  orv::bench::WriteBenchRecording(path, kSamples);
  return path;
}

// The floor: read every word of the samples once and print it with printf.
double PlainLoop(const std::filesystem::path& path, std::uint64_t firstSample) {
  const auto start = std::chrono::steady_clock::now();
  std::FILE* in = std::fopen(path.c_str(), "rb");
  std::FILE* out = std::fopen((path.string() + ".plain.txt").c_str(), "wb");
  std::fseek(in, static_cast<long>(firstSample), SEEK_SET);
  std::vector<std::uint8_t> record(kChannels * 2);
  for (int i = 0; i < kSamples; ++i) {
    if (std::fread(record.data(), 1, record.size(), in) != record.size()) break;
    std::fprintf(out, "%.3f\t", i * 0.02);
    for (int c = 0; c < kChannels; ++c)
      std::fprintf(out, "%.2f\t", (record[2 * c] | (record[2 * c + 1] << 8)) / 4.0);
    std::fputc('\n', out);
  }
  std::fclose(out);
  std::fclose(in);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Export(const std::filesystem::path& path) {
  const auto start = std::chrono::steady_clock::now();
  const auto result = orv::ExportDataLogText(path);
  if (!result.ok) std::abort();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_TextExportVsPrintf(benchmark::State& state) {
  const auto path = MakeRecording();
  const auto header = orv::ReadDataLogHeader(path);
  if (!header) std::abort();
  double exportSeconds = 0;
  double plainSeconds = 0;
  for (auto _ : state) {
    exportSeconds += Export(path);
    plainSeconds += PlainLoop(path, header.header->FirstSampleOffset);
  }
  state.counters["export_s"] = exportSeconds / static_cast<double>(state.iterations());
  state.counters["printf_s"] = plainSeconds / static_cast<double>(state.iterations());
  state.counters["ratio"] = exportSeconds / plainSeconds;
  state.SetItemsProcessed(state.iterations() * kSamples * kChannels);
}
BENCHMARK(BM_TextExportVsPrintf)->Unit(benchmark::kMillisecond)->Iterations(3);

// orv-tool's CSV (to a file, as `dat export FILE --csv OUT` writes it) and statistics against
// the text export of the same recording: csv_ratio and stats_ratio should stay at 1 or below.
void BM_CsvAndStatsVsTextExport(benchmark::State& state) {
  const auto path = MakeRecording();
  const auto read = orv::ReadDataLogHeader(path);
  if (!read) std::abort();
  const orv::RecordedHeader& h = *read.header;
  const orv::SampleSpan all = orv::SamplesBetween(h, {}, {});
  double exportSeconds = 0, csvSeconds = 0, statsSeconds = 0;
  for (auto _ : state) {
    exportSeconds += Export(path);
    auto t0 = std::chrono::steady_clock::now();
    orv::AtomicFileWriter csv(path.string() + ".csv");
    if (!orv::WriteSamplesCsv(path, h, all, [&](std::string_view l) { return csv.Write(l); }) ||
        !csv.Commit())
      std::abort();
    csvSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    t0 = std::chrono::steady_clock::now();
    if (!orv::ComputeChannelStats(path, h, all)) std::abort();
    statsSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["csv_ratio"] = csvSeconds / exportSeconds;
  state.counters["stats_ratio"] = statsSeconds / exportSeconds;
}
BENCHMARK(BM_CsvAndStatsVsTextExport)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
