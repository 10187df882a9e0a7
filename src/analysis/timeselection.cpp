#include "analysis/timeselection.h"

// The time selection's rules: the start and end fields, the scroll bars, and the overview strip
// read from the file and drawn.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <span>

#include "analysis/samplereader.h"
#include "base/lebytes.h"
#include "base/picture.h"
#include "measure/datalogfile.h"

namespace orv {

// ---- Texts ----

std::optional<double> ParseSeconds(std::string_view text, char decimalSeparator) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  std::string s;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    if (text.front() == '-') s += '-';
    text.remove_prefix(1);
  }
  int digits = 0;
  int separators = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      ++digits;
      s += c;
    } else if (c == '.' || c == decimalSeparator) {
      ++separators;
      s += '.';
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || separators > 1) return std::nullopt;
  double value = 0.0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// ---- Channel list ----

std::vector<int> OverviewChannels(const RecordedHeader& header) {
  std::vector<int> channels;
  const int n = std::clamp(header.ChannelCount, 0, kRecordedChannels);
  for (int c = 0; c < n; ++c)
    if (header.GraphSet.Select[static_cast<std::size_t>(c)] != 0) channels.push_back(c);
  return channels;
}

std::string OverviewItemText(const TDataClass& channel) {
  return channel.Label + " (" + channel.Name + ")";
}

int OverviewItemToSelect(int remembered, int itemCount) {
  if (itemCount <= 0) return -1;
  return std::clamp(remembered, 0, itemCount - 1);
}

// ---- Overview ----

float OverviewValue(const TDataClass& channel, std::uint16_t word) {
  const std::int32_t v =
      channel.Signed && word > 32768 ? static_cast<std::int32_t>(word) - 65536 : word;
  if (channel.MetricUnit == "bit") {
    // The bit number is taken modulo 32, as the processor's shift does.
    const unsigned bit = static_cast<unsigned>(channel.Shift) & 31u;
    return static_cast<float>((static_cast<std::uint32_t>(v) >> bit) & 1u);
  }
  return static_cast<float>(v);
}

std::vector<OverviewPoint> Overview::Curve() const {
  std::vector<OverviewPoint> points;
  if (!filled) return points;
  for (int k = 0; k < kOverviewCells; ++k) {
    const float cell = cells[static_cast<std::size_t>(k)];
    if (cell == kNoValue) continue;
    const double y = std::trunc(zeroLine - static_cast<double>(cell) * factor);
    points.push_back({kOverviewOrigin + k, static_cast<int>(y)});
  }
  return points;
}

namespace {

// The cells of the file's samples, or nothing when any part of them cannot be read.
std::optional<std::array<float, kOverviewCells>> ReadCells(const RecordedHeader& header,
                                                           int channel) {
  // Whether the samples are all there is checked below against the file's real size.
  SampleFile file;
  const std::optional<DataLogHeaderResult> onDisk =
      ReopenRecording(file, header.FileName, ReopenSamples::CheckedByCaller);
  if (!onDisk || !*onDisk) return std::nullopt;
  const RecordedHeader& disk = *onDisk->header;
  // Another recording has taken the file's place.
  if (disk.ChannelCount != header.ChannelCount) return std::nullopt;
  // Of a file cut short, only the whole samples it was opened with.
  const std::int64_t samples = std::min<std::int64_t>(disk.SampleCount, header.SampleCount);
  if (samples <= 0) return std::nullopt;
  const std::uint64_t recordBytes = disk.SampleRecordBytes();
  if (file.Size() < disk.FirstSampleOffset ||
      (file.Size() - disk.FirstSampleOffset) / recordBytes < static_cast<std::uint64_t>(samples))
    return std::nullopt;

  // Sample s lands in pixel trunc(s x 500 / S); only the last one of each pixel is read.
  const std::vector<std::int64_t> last =
      LastSampleOfColumns(samples, static_cast<double>(kOverviewCells) / samples, kOverviewCells);
  const TDataClass& ch = header.Channels[static_cast<std::size_t>(channel)];
  std::array<float, kOverviewCells> cells;
  cells.fill(kNoValue);
  float lastValue = kNoValue;
  std::array<std::uint8_t, 2> word{};
  for (int k = 0; k < kOverviewCells; ++k) {
    const std::int64_t s = last[static_cast<std::size_t>(k)];
    if (s < 0) continue;
    const std::uint64_t at =
        disk.SampleOffset(static_cast<std::uint64_t>(s)) + 2 * static_cast<std::uint64_t>(channel);
    if (!file.ReadAt(at, word)) return std::nullopt;
    lastValue = OverviewValue(ch, LoadLe16(word.data()));
    cells[static_cast<std::size_t>(k)] = lastValue;
  }
  // The last pixel shows the recording's last sample even when fewer samples than pixels
  // leave it without one.
  cells[kOverviewCells - 1] = lastValue;
  return cells;
}

}  // namespace

Overview ReadOverview(const RecordedHeader& header, int channel) {
  Overview o;
  if (channel < 0 || channel >= std::clamp(header.ChannelCount, 0, kRecordedChannels)) return o;
  if (header.Channels[static_cast<std::size_t>(channel)].Signed) o.zeroLine = kOverviewBaseline / 2;
  const auto cells = ReadCells(header, channel);
  if (!cells) return o;
  o.cells = *cells;
  o.filled = true;
  double peak = 0.0;
  for (const float cell : o.cells)
    if (cell != kNoValue) peak = std::max(peak, std::fabs(static_cast<double>(cell)));
  o.peak = peak == 0.0 ? 1.0 : peak;
  o.factor = (o.zeroLine - kOverviewTopMargin) / o.peak;
  return o;
}

void DrawOverview(Canvas& canvas, const Overview& overview, std::int32_t background) {
  CanvasPen pen;
  pen.color = background;
  canvas.SetPen(pen);
  canvas.Rectangle(0, 0, kOverviewImageWidth, kOverviewImageHeight, background);
  pen.color = kOverviewPen;
  canvas.SetPen(pen);
  const std::vector<OverviewPoint> curve = overview.Curve();
  if (curve.empty()) return;
  canvas.MoveTo(curve.front().x, curve.front().y);
  for (std::size_t i = 1; i < curve.size(); ++i)
    canvas.LineTo(curve[i].x, curve[i].y);
}

// ---- Times, markers and scroll bars ----

TimeSelection::TimeSelection(RecordedView& view, double duration)
    : view_(view),
      duration_(std::isfinite(duration) && duration > 0.0 ? duration : 0.0),
      secondsPerPixel_(duration_ * 0.002),
      savedStart_(view.TimeStart),
      savedEnd_(view.TimeEnd),
      start_(std::isfinite(view.TimeStart) ? view.TimeStart : 0.0),
      end_(std::isfinite(view.TimeEnd) ? view.TimeEnd : duration_) {
  pixelL_ = PixelOf(start_);
  pixelR_ = PixelOf(end_);
}

std::string TimeSelection::StartText(char decimalSeparator) const {
  return FormatPicture(start_, kTimeFieldPicture, decimalSeparator);
}

std::string TimeSelection::EndText(char decimalSeparator) const {
  return FormatPicture(end_, kTimeFieldPicture, decimalSeparator);
}

int TimeSelection::ScrollL() const {
  return std::clamp(pixelL_ / kOverviewPixelsPerStep, kStartScrollMin, kScrollMax);
}

int TimeSelection::ScrollR() const {
  return std::clamp(pixelR_ / kOverviewPixelsPerStep, kEndScrollMin, kScrollMax);
}

int TimeSelection::PixelOf(double seconds) const {
  // An empty recording has no seconds per pixel: everything lies at the origin.
  if (!(secondsPerPixel_ > 0.0)) return 0;
  // A time that is a whole number of pixels may come out a hair below it (Duration itself
  // divided by Duration x 0.002): such a time still counts as that pixel.
  const double pixel = seconds / secondsPerPixel_ + 1e-6;
  if (!(pixel > 0.0)) return 0;
  if (pixel >= kOverviewCells) return kOverviewCells;
  return static_cast<int>(pixel);
}

int TimeSelection::BarPixel(int position, int minimum) const {
  // Without seconds per pixel every time is 0: the markers stay at the origin.
  if (!(secondsPerPixel_ > 0.0)) return 0;
  return std::clamp(position, minimum, kScrollMax) * kOverviewPixelsPerStep;
}

bool TimeSelection::ClampStart() {
  const double before = start_;
  if (start_ > end_) start_ = end_;
  if (start_ < 0.0) start_ = 0.0;
  return start_ != before;
}

bool TimeSelection::ClampEnd() {
  const double before = end_;
  if (end_ < start_) end_ = start_;
  if (end_ > duration_) end_ = duration_;
  return end_ != before;
}

void TimeSelection::Store() {
  view_.TimeStart = static_cast<float>(start_);
  view_.TimeEnd = static_cast<float>(end_);
}

bool TimeSelection::EditStart(std::string_view text, char decimalSeparator) {
  const auto value = ParseSeconds(text, decimalSeparator);
  if (!value) return false;
  start_ = *value;
  const bool moved = ClampStart();
  pixelL_ = PixelOf(start_);
  Store();
  return moved;
}

bool TimeSelection::EditEnd(std::string_view text, char decimalSeparator) {
  const auto value = ParseSeconds(text, decimalSeparator);
  if (!value) return false;
  end_ = *value;
  const bool moved = ClampEnd();
  pixelR_ = PixelOf(end_);
  Store();
  return moved;
}

void TimeSelection::ScrollStart(int position) {
  const int pixel = std::min(BarPixel(position, kStartScrollMin), pixelR_);
  start_ = pixel * secondsPerPixel_;
  // The right marker's pixel may lie a little beyond the end it stands for.
  pixelL_ = ClampStart() ? PixelOf(start_) : pixel;
  Store();
}

void TimeSelection::ScrollEnd(int position) {
  const int pixel = std::max(BarPixel(position, kEndScrollMin), pixelL_);
  end_ = pixel * secondsPerPixel_;
  // The left marker's pixel may lie a little before the start it stands for, and the last
  // position may reach a hair past Duration.
  pixelR_ = ClampEnd() ? PixelOf(end_) : pixel;
  Store();
}

void TimeSelection::Cancel() {
  view_.TimeStart = savedStart_;
  view_.TimeEnd = savedEnd_;
  start_ = std::isfinite(savedStart_) ? savedStart_ : 0.0;
  end_ = std::isfinite(savedEnd_) ? savedEnd_ : duration_;
  pixelL_ = PixelOf(start_);
  pixelR_ = PixelOf(end_);
}

}  // namespace orv
