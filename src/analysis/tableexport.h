#pragma once
// A recording's samples for other programs: as CSV (a header row of names with units, one row
// per sample, "." as the decimal separator) and as statistics per channel. Both read the file
// once, in pieces, over the samples of a time window.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "measure/recordedheader.h"

namespace orv {

// Samples first .. end-1 of a recording.
struct SampleSpan {
  std::uint64_t first = 0;
  std::uint64_t end = 0;
  std::uint64_t Count() const { return end > first ? end - first : 0; }
};

// The samples whose time lies from `from` to `to` seconds, both included; a missing bound is
// the recording's start or end. Empty when the window holds no sample.
SampleSpan SamplesBetween(const RecordedHeader& h, std::optional<double> from,
                          std::optional<double> to);

// One CSV field: quoted (quotes doubled) when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);

// "Time [s]", then each channel's name with its metric unit ("Engine speed [rpm]"; the name
// alone without a unit), UTF-8, then per sample the time with three decimals and the metric
// values with two, handed to `write` in pieces of whole lines (the header line first, then some
// 64 kB at a time). False when the file's samples cannot be read or `write` fails; what was
// handed on before stays written.
bool WriteSamplesCsv(const std::filesystem::path& dataFile, const RecordedHeader& h,
                     SampleSpan span, const std::function<bool(std::string_view)>& write);

struct ChannelStats {
  std::string name;  // UTF-8
  std::string unit;  // metric, UTF-8
  double min = 0.0;
  double max = 0.0;
  double mean = 0.0;
  double timeOfMin = 0.0;  // seconds, the first sample with the value
  double timeOfMax = 0.0;
};

// Per channel over the span, in metric values; empty values (all 0) when the span is empty.
// Nothing when the file's samples cannot be read.
std::optional<std::vector<ChannelStats>> ComputeChannelStats(const std::filesystem::path& dataFile,
                                                             const RecordedHeader& h,
                                                             SampleSpan span);

}  // namespace orv
