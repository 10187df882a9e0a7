#pragma once
// Reading the samples of a recording for the chart's pixel columns. Only the sample that a
// column finally shows is read: with a long recording on a narrow plot that is one sample in
// thousands, so the cost follows the plot width, not the recording's length.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "base/fd.h"
#include "lists/paramlist.h"
#include "measure/datalogfile.h"

namespace orv {

// An open data file read by offset. Closed by the destructor.
class SampleFile {
 public:
  SampleFile() = default;
  SampleFile(const SampleFile&) = delete;
  SampleFile& operator=(const SampleFile&) = delete;

  // False when the file cannot be opened.
  bool Open(const std::filesystem::path& path);
  // Size when opened.
  std::uint64_t Size() const { return size_; }
  // Up to `maxBytes` from the start (fewer when the file is shorter); empty on a read error.
  std::optional<std::vector<std::uint8_t>> ReadHead(std::size_t maxBytes);
  // Exactly out.size() bytes at `offset`; false when the file ends before or cannot be read.
  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out);

 private:
  UniqueFd fd_;
  std::uint64_t size_ = 0;
};

// How a reopened recording's header is held against the samples on the disk.
enum class ReopenSamples {
  // Not at all: the caller checks the samples it reads against the file's size.
  CheckedByCaller,
  // A file cut short is taken with its whole samples, as when it was opened.
  WholeOnly,
};

// Opens the recording at `path` into `file` again and reads its header from the disk.
// Nothing when the file cannot be opened or read; otherwise the header or the refusal.
std::optional<DataLogHeaderResult> ReopenRecording(SampleFile& file,
                                                   const std::filesystem::path& path,
                                                   ReopenSamples samples);

// Column of the window's samples k = 0, 1, ...: trunc(x_k), with x_0 = 0 and
// x_k+1 = x_k + step added up in double precision, exactly as a loop over every sample would.
// Returns for each of the `columns` columns the last k (below `count`) that lands there, or -1.
// The additions are not done one by one: within one binary exponent range the rounded
// increment is constant, so runs of samples inside one column are skipped in one jump.
std::vector<std::int64_t> LastSampleOfColumns(std::int64_t count, double step, int columns);

// Where the window's samples lie in the file.
struct SampleLayout {
  std::uint64_t firstSampleOffset = 0;  // of sample record 0
  int channelCount = 0;                 // N words a record
  std::int64_t availableSamples = 0;    // records the file holds
  std::int64_t firstSample = 0;         // record of the window's k = 0
};

// Reads the sample of every column in `lastOfColumn` (indices relative to the window's first
// sample, -1 for none) and stores its converted values in `out`: channel c, column j at
// out[c * lastOfColumn.size() + j]; columns without a sample get `noValue`. Nearby samples are
// read together, distant ones one record each. False when any of them lies beyond the file's
// samples or cannot be read; `out` is then incomplete.
bool ReadColumnSamples(SampleFile& file, const SampleLayout& layout,
                       std::span<const TDataClass> channels, int units,
                       std::span<const std::int64_t> lastOfColumn, float noValue,
                       std::vector<float>& out);

}  // namespace orv
