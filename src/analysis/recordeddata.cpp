#include "analysis/recordeddata.h"

// Opening a recording as the recorded data set, computing its column values for the current time
// window, and renaming its data log file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <system_error>

#include "analysis/peaks/peaksummary.h"
#include "analysis/samplereader.h"
#include "base/fd.h"
#include "common/catalogue.h"

namespace orv {

// ---- Time ticks ----

TimeTicks ComputeTimeTicks(float timeStart, float timeEnd, int columns) {
  TimeTicks t;
  const double span = static_cast<double>(timeEnd) - static_cast<double>(timeStart);
  // Whole seconds per tick when the span splits into 10 to 29 of them.
  double step = 0.0;
  bool whole = false;
  for (int n = 10; n <= 29 && !whole; ++n) {
    step = span / n;
    whole = std::isfinite(step) && step == std::trunc(step);
  }
  if (!whole) step = span * (1.0 / 30);
  // Short windows: fixed steps, the shorter the finer.
  if (span <= 10) step = 0.5;
  if (span <= 7) step = 0.2;
  if (span <= 5) step = 0.1;
  if (span <= 3) step = 0.05;
  if (span <= 1) step = 0.02;
  if (span <= 0.5) step = 0.01;
  t.TickStep = step;

  // Back onto the tick grid that starts at the window's whole second.
  const double start = timeStart;
  const double wholeSeconds = std::trunc(start);
  double k = std::trunc((start - wholeSeconds) / step);
  if (!std::isfinite(k)) k = 0;
  t.TimeStart = std::isfinite(start) ? static_cast<float>(k * step + wholeSeconds) : timeStart;

  float count = static_cast<float>((static_cast<double>(timeEnd) - t.TimeStart) / step);
  if (count == 0.0f || !std::isfinite(count)) count = 1.0f;
  t.TickCount = count;
  t.TickPx = static_cast<float>(static_cast<double>(columns) / count);
  return t;
}

// ---- Opening ----

bool OpenRecording(const std::filesystem::path& path, RecordedData& data, MessageBoxes& boxes,
                   CutFile cut) {
  RecordedHeader header;
  if (!ReadParFile(path, header, boxes, cut)) return false;
  data.header = std::move(header);
  data.header.FileName = path;
  data.fileTitle = path.filename().string();
  data.view = RecordedView{};
  for (auto& channel : data.view.DatMassiv)
    channel.assign(kMaxPlotColumns, kNoValue);
  data.view.TimeStart = 0.0f;
  data.view.TimeEnd = static_cast<float>(data.header.Duration);
  return true;
}

// ---- CalcDatMassiv ----

namespace {

// trunc(time / interval) kept inside the recording's samples.
std::int32_t SampleAtTime(float time, double interval, std::int32_t sampleCount) {
  if (!(interval > 0.0) || !std::isfinite(interval) || sampleCount <= 0) return 0;
  const double s = std::trunc(static_cast<double>(time) / interval);
  if (!(s > 0.0)) return 0;
  if (s >= sampleCount) return sampleCount;
  return static_cast<std::int32_t>(s);
}

// Channel c's `width` values (at c * width of `values`) into the first columns of its array,
// kMaxPlotColumns long; channels from `channelCount` on get kNoValue there.
void PlaceColumns(const std::vector<float>& values, std::size_t width, int channelCount,
                  std::array<std::vector<float>, kRecordedChannels>& arrays) {
  for (int c = 0; c < kRecordedChannels; ++c) {
    auto& cells = arrays[static_cast<std::size_t>(c)];
    if (cells.size() != static_cast<std::size_t>(kMaxPlotColumns))
      cells.assign(kMaxPlotColumns, kNoValue);
    const auto end = cells.begin() + static_cast<std::ptrdiff_t>(width);
    if (c < channelCount) {
      const auto from = values.begin() + static_cast<std::ptrdiff_t>(c * width);
      std::copy(from, from + static_cast<std::ptrdiff_t>(width), cells.begin());
    } else {
      std::fill(cells.begin(), end, kNoValue);
    }
  }
}

}  // namespace

bool CalcDatMassiv(RecordedData& data, const ChartLayout& layout, int units, MessageBoxes& boxes,
                   const PeakSummary* peaks) {
  RecordedView& v = data.view;
  const RecordedHeader& h = data.header;
  const int columns = layout.Columns();

  const TimeTicks ticks = ComputeTimeTicks(v.TimeStart, v.TimeEnd, columns);
  v.TimeStart = ticks.TimeStart;
  v.TickStep = ticks.TickStep;
  v.TickCount = ticks.TickCount;
  v.TickPx = ticks.TickPx;

  v.FirstSample = SampleAtTime(v.TimeStart, h.Interval, h.SampleCount);
  v.LastSample = SampleAtTime(v.TimeEnd, h.Interval, h.SampleCount);
  double perPixel = 0.0;
  if (columns > 0 && h.Interval > 0.0)
    perPixel = ((static_cast<double>(v.TimeEnd) - v.TimeStart) / h.Interval) / columns;
  v.SamplesPerPixel = std::isfinite(perPixel) ? static_cast<float>(perPixel) : 0.0f;

  // The file is read again for its samples only; what was changed in the header since opening
  // (graph setup, margins) stays.
  // The samples' presence is checked below against the window, not for the whole file.
  SampleFile file;
  const std::optional<DataLogHeaderResult> onDisk =
      ReopenRecording(file, h.FileName, ReopenSamples::CheckedByCaller);
  if (!onDisk) return false;
  if (!*onDisk) {
    onDisk->refusal.ShowOn(boxes);
    return false;
  }
  const RecordedHeader& disk = *onDisk->header;
  // Another recording has taken the file's place: its records do not fit the channels shown.
  if (disk.ChannelCount != h.ChannelCount) return false;

  SampleLayout where;
  where.firstSampleOffset = disk.FirstSampleOffset;
  where.channelCount = h.ChannelCount;
  where.firstSample = v.FirstSample;
  const std::uint64_t sampleBytes =
      file.Size() > disk.FirstSampleOffset ? file.Size() - disk.FirstSampleOffset : 0;
  where.availableSamples = std::min<std::int64_t>(
      disk.SampleCount, static_cast<std::int64_t>(sampleBytes / disk.SampleRecordBytes()));

  // Columns 0 .. PlotRight - 1 are cleared and filled; a sample whose column lies beyond them
  // would never be drawn.
  const int filled = std::clamp(layout.PlotRight, 0, kMaxPlotColumns);
  const std::int64_t count = static_cast<std::int64_t>(v.LastSample) - v.FirstSample;
  std::vector<std::int64_t> last;
  if (v.SamplesPerPixel > 0.0f && std::isfinite(v.SamplesPerPixel))
    last = LastSampleOfColumns(count, 1.0 / static_cast<double>(v.SamplesPerPixel), filled);
  else
    last.assign(static_cast<std::size_t>(filled), -1);

  std::vector<float> values;
  const std::span<const TDataClass> channels(h.Channels.data(),
                                             static_cast<std::size_t>(h.ChannelCount));
  if (!ReadColumnSamples(file, where, channels, units, last, kNoValue, values)) return false;
  std::vector<float> lows;
  std::vector<float> highs;
  const bool banded = peaks != nullptr && ColumnPeaks(file, where, *peaks, channels, units, last,
                                                      kNoValue, lows, highs);

  // Everything was read: only now do the new columns replace the old ones.
  const auto width = static_cast<std::size_t>(filled);
  PlaceColumns(values, width, h.ChannelCount, v.DatMassiv);
  v.HasPeaks = banded;
  if (banded) {
    PlaceColumns(lows, width, h.ChannelCount, v.PeakLow);
    PlaceColumns(highs, width, h.ChannelCount, v.PeakHigh);
  } else {
    for (int c = 0; c < kRecordedChannels; ++c) {
      v.PeakLow[static_cast<std::size_t>(c)].clear();
      v.PeakHigh[static_cast<std::size_t>(c)].clear();
    }
  }
  return true;
}

// ---- Rename ----

namespace {

// Renames `from` to `to` unless `to` exists, in one step: nobody can slip a file in between.
// errno tells why it failed.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // A file system without that rename: a second name, then drop the first.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  if (::unlink(from.c_str()) != 0) {
    const int err = errno;
    ::unlink(to.c_str());
    errno = err;
    return false;
  }
  return true;
}

bool CopyAll(int in, int out) {
  std::vector<std::uint8_t> buffer(1 << 20);
  for (;;) {
    const std::optional<std::size_t> n = ReadFull(in, buffer);
    if (!n) return false;
    if (!WriteAll(out, std::span(buffer.data(), *n))) return false;
    if (*n < buffer.size()) return true;  // the end of the file
  }
}

// Across file systems: copy into a temporary file beside the target, put it in place without
// replacing anything, and only then remove the original.
bool CopyThenRemove(const std::filesystem::path& from, const std::filesystem::path& to) {
  const UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.Valid()) return false;
  struct stat st {};
  if (::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const std::filesystem::path folder = to.has_parent_path() ? to.parent_path() : ".";
  std::string tmp = (folder / ("." + to.filename().string() + ".XXXXXX")).string();
  UniqueFd out(::mkostemp(tmp.data(), O_CLOEXEC));
  if (!out.Valid()) return false;
  bool ok = CopyAll(in.Get(), out.Get()) && ::fchmod(out.Get(), st.st_mode & 07777) == 0 &&
            ::fsync(out.Get()) == 0;
  ok = out.Close() && ok;
  if (!ok || !RenameNoReplace(tmp, to)) {
    ::unlink(tmp.c_str());
    return false;
  }
  if (::unlink(from.c_str()) != 0) {
    // The original cannot go: undo, so that the recording exists under one name only.
    ::unlink(to.c_str());
    return false;
  }
  return true;
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  if (a.lexically_normal() == b.lexically_normal()) return true;
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

}  // namespace

RenameResult RenameRecording(RecordedData& data, const std::filesystem::path& newPath) {
  const std::filesystem::path oldPath = data.header.FileName;
  if (SameFile(oldPath, newPath)) {
    data.header.FileName = newPath;
    return {};
  }
  bool moved = RenameNoReplace(oldPath, newPath);
  if (!moved && errno == EXDEV) moved = CopyThenRemove(oldPath, newPath);
  if (!moved) return {false, CreateFileFailedMessage(newPath, Msg(msgErrRecord))};
  data.header.FileName = newPath;
  return {};
}

}  // namespace orv
