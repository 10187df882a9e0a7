/*
 * Reads a recording's sample records and turns them into CSV text or per-channel statistics over a
 * span of sample indices. SamplesBetween turns a time window into such a span, and ForEachSample
 * reads that span in pieces of 4096 records, passing each record and its index to a callback.
 * WriteSamplesCsv and ComputeChannelStats are both built on that loop, and every value goes
 * through ConvertValue in metric units. CsvField quotes the channel names in the CSV header row.
 */
#include "analysis/tableexport.h"

// A recording's samples as a CSV file and its statistics per channel, both over a time window.

#include <fcntl.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "analysis/textexport.h"
#include "base/cp1252.h"
#include "base/fd.h"
#include "base/lebytes.h"
#include "lists/paramlist.h"

namespace orv {

namespace {

constexpr std::size_t kRecordsPerRead = 4096;

// Calls `each(index, record)` for every sample of the span, read in pieces. False when the
// file cannot be opened or ends before the span does.
template <typename Each>
bool ForEachSample(const std::filesystem::path& dataFile, const RecordedHeader& h, SampleSpan span,
                   Each&& each) {
  const UniqueFd fd(::open(dataFile.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) return false;
  const std::size_t record = static_cast<std::size_t>(h.SampleRecordBytes());
  std::vector<std::uint8_t> chunk(record * kRecordsPerRead);
  std::uint64_t offset = h.SampleOffset(span.first);
  // A record size of zero keeps the loop from running, so the call returns false.
  bool ok = record > 0;
  for (std::uint64_t i = span.first; ok && i < span.end;) {
    const std::size_t records =
        static_cast<std::size_t>(std::min<std::uint64_t>(kRecordsPerRead, span.end - i));
    const std::size_t want = records * record;
    if (!ReadAt(fd.Get(), offset, std::span(chunk.data(), want))) {
      ok = false;
      break;
    }
    offset += want;
    // A callback that returns false stops the read at once, and ForEachSample then returns false.
    for (std::size_t k = 0; k < records && ok; ++k, ++i)
      ok = each(i, chunk.data() + k * record);
  }
  return ok;
}

double Value(const RecordedHeader& h, std::size_t channel, const std::uint8_t* record) {
  return ConvertValue(h.Channels[channel], LoadLe16(record + 2 * channel), kUnitsMetric);
}

}  // namespace

SampleSpan SamplesBetween(const RecordedHeader& h, std::optional<double> from,
                          std::optional<double> to) {
  // A negative sample count is treated as an empty recording.
  const auto count = static_cast<std::uint64_t>(std::max(h.SampleCount, 0));
  SampleSpan span{0, count};
  if (h.Interval <= 0.0) {
    // Every sample stands at time 0.
    if ((from && *from > 0.0) || (to && *to < 0.0)) span.end = 0;
    return span;
  }
  if (from) {
    // The small tolerance absorbs rounding in the division, so a quotient such as
    // 3.0000000000000004 still starts at sample 3 instead of 4.
    const double k = std::ceil(*from / h.Interval - 1e-9);
    span.first = k <= 0 ? 0 : std::min<std::uint64_t>(count, static_cast<std::uint64_t>(k));
  }
  if (to) {
    const double k = std::floor(*to / h.Interval + 1e-9);
    // Adding one makes `to` inclusive: with an interval of 0.1 s and a `to` of 0.5 s, k is 5 and
    // end is 6, so sample 5 is included.
    span.end = k < 0 ? 0 : std::min<std::uint64_t>(count, static_cast<std::uint64_t>(k) + 1);
  }
  // A `from` later than `to` gives an empty span, not one that runs backwards.
  if (span.end < span.first) span.end = span.first;
  return span;
}

std::string CsvField(const std::string& text) {
  // Fields without a comma, quote or line break are returned unchanged.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

bool WriteSamplesCsv(const std::filesystem::path& dataFile, const RecordedHeader& h,
                     SampleSpan span, const std::function<bool(std::string_view)>& write) {
  const auto n = static_cast<std::size_t>(h.ChannelCount);
  std::string line = "Time [s]";
  for (std::size_t c = 0; c < n; ++c) {
    const TDataClass& ch = h.Channels[c];
    std::string name = Cp1252ToUtf8(ch.Name);
    if (!ch.MetricUnit.empty()) name += " [" + Cp1252ToUtf8(ch.MetricUnit) + "]";
    line += ',' + CsvField(name);
  }
  line += '\n';
  if (!write(line)) return false;
  // Rows are handed on in pieces of some 64 kB, not one by one.
  constexpr std::size_t kPiece = 64 * 1024;
  line.clear();
  line.reserve(kPiece + 32 + 16 * n);
  bool written = true;
  const bool read = ForEachSample(dataFile, h, span, [&](std::uint64_t i, const std::uint8_t* r) {
    AppendFixedDecimals(line, h.SampleTime(i), 3, '.');
    for (std::size_t c = 0; c < n; ++c) {
      line += ',';
      AppendFixedDecimals(line, Value(h, c, r), 2, '.');
    }
    line += '\n';
    // Whole lines collect until the buffer reaches 64 kB, then go to `write` in one call, and the
    // buffer starts over.
    if (line.size() >= kPiece) {
      written = write(line);
      line.clear();
    }
    return written;
  });
  // The last partial piece is written only when every read and earlier write succeeded.
  if (read && written && !line.empty()) written = write(line);
  return read && written;
}

std::optional<std::vector<ChannelStats>> ComputeChannelStats(const std::filesystem::path& dataFile,
                                                             const RecordedHeader& h,
                                                             SampleSpan span) {
  const auto n = static_cast<std::size_t>(h.ChannelCount);
  std::vector<ChannelStats> stats(n);
  std::vector<double> sums(n, 0.0);
  for (std::size_t c = 0; c < n; ++c) {
    stats[c].name = Cp1252ToUtf8(h.Channels[c].Name);
    stats[c].unit = Cp1252ToUtf8(h.Channels[c].MetricUnit);
  }
  const bool read = ForEachSample(dataFile, h, span, [&](std::uint64_t i, const std::uint8_t* r) {
    for (std::size_t c = 0; c < n; ++c) {
      const double v = Value(h, c, r);
      ChannelStats& s = stats[c];
      // The span's first sample seeds min and max. The strict comparisons then keep the time of
      // the earliest sample holding the extreme.
      if (i == span.first || v < s.min) {
        s.min = v;
        s.timeOfMin = h.SampleTime(i);
      }
      if (i == span.first || v > s.max) {
        s.max = v;
        s.timeOfMax = h.SampleTime(i);
      }
      sums[c] += v;
    }
    return true;
  });
  // An empty span returns names and units with zero values, even when the file cannot be opened.
  if (!read && span.Count() > 0) return std::nullopt;
  if (span.Count() > 0)
    for (std::size_t c = 0; c < n; ++c)
      stats[c].mean = sums[c] / static_cast<double>(span.Count());
  return stats;
}

}  // namespace orv
