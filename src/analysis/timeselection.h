#pragma once
// The time selection: the chart's time window set with two number fields and two scroll bars
// over an overview strip, where the whole recording spans 500 pixels and one chosen channel is
// drawn from the file's raw words. This is the dialog's state and rules; TTimeSet puts them on
// its controls.
//
// Every edit or scroll changes the view's TimeStart and TimeEnd at once, always within
// 0 <= TimeStart <= TimeEnd <= Duration. The values are kept as they were typed or scrolled:
// the fields show them rounded to two decimals, but that text is never read back.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/recordeddata.h"
#include "base/canvas.h"
#include "measure/recordedheader.h"

namespace orv {

// ---- Overview geometry, in pixels of the dialog's overview image ----

inline constexpr int kOverviewImageWidth = 550;
inline constexpr int kOverviewImageHeight = 184;
inline constexpr int kOverviewCells = 500;        // the whole recording
inline constexpr int kOverviewOrigin = 11;        // overview pixel k lies at x = origin + k
inline constexpr int kOverviewBaseline = 168;     // the zero line of an unsigned channel
inline constexpr int kOverviewTopMargin = 20;     // the largest magnitude reaches this y
inline constexpr int kOverviewPixelsPerStep = 5;  // one scroll bar position: 1 % of Duration
inline constexpr int kStartScrollMin = 0;
inline constexpr int kEndScrollMin = 1;
inline constexpr int kScrollMax = 100;
inline constexpr std::int32_t kOverviewPen = Rgb(255, 0, 0);

// The picture of both time fields.
inline constexpr std::string_view kTimeFieldPicture = "0.0#";

// A time field's text as seconds: spaces around it, an optional sign, digits with at most one
// decimal separator ('.' or `decimalSeparator`). Empty when the text is no such number.
std::optional<double> ParseSeconds(std::string_view text, char decimalSeparator);

// ---- Channel list ----

// The channels the overview offers: those drawn on the chart (Select set), in channel order.
std::vector<int> OverviewChannels(const RecordedHeader& header);
// A list item: Label + " (" + Name + ")", in the file's 8-bit text.
std::string OverviewItemText(const TDataClass& channel);
// The list item to select on opening: the one chosen last, limited to the list; -1 for an
// empty list.
int OverviewItemToSelect(int remembered, int itemCount);

// ---- Overview ----

// The overview's value of a raw word: the word, minus 65536 above 32768 for a signed channel
// (as the chart converts it); for a channel whose metric unit is "bit", bit (Shift mod 32) of
// that, 0 or 1.
float OverviewValue(const TDataClass& channel, std::uint16_t word);

struct OverviewPoint {
  int x = 0;
  int y = 0;
  bool operator==(const OverviewPoint&) const = default;
};

struct Overview {
  int zeroLine = kOverviewBaseline;  // y of the zero line: half-way for a signed channel
  // Per overview pixel the value of the last sample that falls into it, kNoValue where none
  // does (a real 65535 counts as none, as on the chart). All kNoValue when the file could not
  // be read.
  std::array<float, kOverviewCells> cells{};
  bool filled = false;  // the samples were read
  double peak = 1.0;    // the largest magnitude, 1 when that is 0
  double factor = 0.0;  // pixels per unit: the peak reaches kOverviewTopMargin

  Overview() { cells.fill(kNoValue); }
  // The curve: one point per pixel with a value, left to right; empty when not filled.
  std::vector<OverviewPoint> Curve() const;
};

// Reads the overview of `channel` (index into the header's channels) from the file named by
// the header. The file's own header is read again to reach the samples; then one word is read
// per overview pixel, the word of the last sample landing there, so the cost does not grow
// with the recording's length. A file that cannot be read, is no longer a data file, has
// another channel count, holds no samples or fewer than it announces gives an empty overview.
Overview ReadOverview(const RecordedHeader& header, int channel);

// Clears the overview image with `background` and draws the curve in red.
void DrawOverview(Canvas& canvas, const Overview& overview, std::int32_t background);

// ---- Times, markers and scroll bars ----

class TimeSelection {
 public:
  // Starts on the view's current window, which Cancel brings back.
  TimeSelection(RecordedView& view, double duration);

  double Start() const { return start_; }
  double End() const { return end_; }
  double Duration() const { return duration_; }
  // Duration x 0.002: seconds per overview pixel; 0 for an empty recording.
  double OverviewSecondsPerPixel() const { return secondsPerPixel_; }

  // The fields' texts, picture "0.0#".
  std::string StartText(char decimalSeparator) const;
  std::string EndText(char decimalSeparator) const;
  // Left edges of the marker lines: origin + overview pixel.
  int MarkerL() const { return kOverviewOrigin + pixelL_; }
  int MarkerR() const { return kOverviewOrigin + pixelR_; }
  // Scroll bar positions: the marker's pixel div 5, within each bar's range.
  int ScrollL() const;
  int ScrollR() const;

  // ChangeDatStart, ChangeDatStop: a field's new text. True when the value had to be moved
  // into its range, so the field should show the value kept. A text that is no number
  // changes nothing and returns false.
  bool EditStart(std::string_view text, char decimalSeparator);
  bool EditEnd(std::string_view text, char decimalSeparator);
  // TrackMovL, TrackMovR: a scroll bar's new position. The marker goes to origin + 5 x
  // position but not past the other marker, and the time follows it.
  void ScrollStart(int position);
  void ScrollEnd(int position);
  // Brings back the window the selection started with.
  void Cancel();

 private:
  // Start moved into [0, End] and End into [Start, Duration]; true when moved.
  bool ClampStart();
  bool ClampEnd();
  int PixelOf(double seconds) const;
  // The overview pixel of a scroll bar position.
  int BarPixel(int position, int minimum) const;
  void Store();

  RecordedView& view_;
  double duration_;
  double secondsPerPixel_;
  float savedStart_;
  float savedEnd_;
  double start_;
  double end_;
  int pixelL_ = 0;
  int pixelR_ = 0;
};

}  // namespace orv
