/*
 * Locates the options file beside the store, reads it line by line into ChartOptions starting from
 * the defaults, and writes it back as one line through the atomic file writer.
 */
#include "common/chartoptions.h"

// Reading and saving the chart's options file beside the store.

#include <string>
#include <string_view>

#include "base/atomicfile.h"

namespace orv {

namespace {

constexpr std::size_t kMaxBytes = 4096;

}  // namespace

std::filesystem::path ChartOptionsPath(const std::filesystem::path& storePath) {
  return storePath.parent_path() / "chart.ini";
}

ChartOptions ReadChartOptions(const std::filesystem::path& path) {
  ChartOptions options;
  const auto bytes = ReadFileHead(path, kMaxBytes);
  if (!bytes) return options;
  const std::string text(bytes->begin(), bytes->end());
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    // Drops one trailing carriage return, so a file with CRLF line ends still matches.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Each known line overwrites the value, so with "peaks=1" followed by "peaks=0" the last one
    // wins.
    if (line == "peaks=1") options.peaks = true;
    if (line == "peaks=0") options.peaks = false;
    at = end + 1;
  }
  return options;
}

bool SaveChartOptions(const std::filesystem::path& path, const ChartOptions& options) {
  const std::string text = std::string("peaks=") + (options.peaks ? "1" : "0") + "\n";
  return WriteFileAtomic(
      path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace orv
