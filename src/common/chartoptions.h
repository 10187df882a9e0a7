#pragma once
// The chart's options that the store has no field for, in a small text file beside it:
// "peaks=1" and the like, one per line. A missing or unreadable file gives the defaults.

#include <filesystem>

namespace orv {

struct ChartOptions {
  bool peaks = false;  // columns drawn as the band of all their samples

  bool operator==(const ChartOptions&) const = default;
};

// The file beside the store.
std::filesystem::path ChartOptionsPath(const std::filesystem::path& storePath);

// Lines it does not know, and values other than 0 and 1, are passed over.
ChartOptions ReadChartOptions(const std::filesystem::path& path);
// Written under a temporary name and renamed into place; false when that failed.
bool SaveChartOptions(const std::filesystem::path& path, const ChartOptions& options);

}  // namespace orv
