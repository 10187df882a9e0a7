#pragma once
// The moving graph of the live view, without its window: the geometry that follows the image
// size, the grid, where a value lies, and one new column per sample from left to right that
// starts again at the left edge on a clean grid when the right edge is reached. A sample paints
// only its own column on the kept picture; the points of the run are kept as well, so that the
// whole picture can be painted again from them. Also the torque-limitation text of the live
// view's status line and the window size limits.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/canvas.h"
#include "lists/graphset.h"
#include "lists/paramlist.h"

namespace orv {

// The list panel at design size; the graph zooms by the image height against its height.
inline constexpr int kLivePanelWidth = 455;
inline constexpr int kLivePanelHeight = 373;
// Grid spacing before zoom.
inline constexpr int kLiveGridStep = 10;
// The window size while it shows the graph.
inline constexpr int kLiveMinWidth = 300;
inline constexpr int kLiveMaxWidth = 1500;
inline constexpr int kLiveMinHeight = 300;
inline constexpr int kLiveMaxHeight = 1000;
inline constexpr std::int32_t kLiveGridColor = kGrey;

struct LiveGeometry {
  double k = 1.0;  // image height / panel height
  int left = 50;   // trunc(k x 20 + 30)
  int right = 0;   // image width - 10
  int bottom = 0;  // image height - 10
  int step = kLiveGridStep;
  int fontSize = 8;  // trunc(k x 2 + 6)
  int width = 0;     // the image
  int height = 0;
};

LiveGeometry LiveGraphGeometry(int imageWidth, int imageHeight);

// The window size in graph mode, each side clamped to its limits.
struct LiveSize {
  int width = 0;
  int height = 0;
};
LiveSize ClampLiveGraphSize(int width, int height);

// The status line text: "No torque limit" for 0, else "Torque limitation by " and, for each set
// bit i below the text count (at most 16), text i followed by "; ". Windows-1252 bytes.
std::string LimitationText(int status, int limitCount, std::span<const std::string> texts);
inline std::string LimitationText(int status, const ParamList& list) {
  return LimitationText(status, list.LimitCount, list.LimitTexts);
}

// What the graph needs of one channel.
struct LiveChannel {
  std::string name;  // Windows-1252, written at the start of each run with the unit after it
  std::string unit;  // Windows-1252; empty for none
  bool selected = false;
  double scale = 1.0;  // value units per grid division; 0 draws as 1
  int displ = 0;       // zero line, grid divisions above the bottom
  std::int32_t color = kBlack;
};

// The first `count` channels (at most 15) of a graph set, units of the `units` system; with
// OneForAll every channel takes channel 0's displacement.
std::vector<LiveChannel> LiveChannels(const TSetClass& set, std::span<const TDataClass> channels,
                                      int count, int units = kUnitsMetric);

// The text that marks a curve: "name [unit]", or the name alone without a unit.
std::string LiveNameText(const LiveChannel& channel);
// `text` as it fits into `width` pixels of `canvas`'s font: whole when it fits, else with its
// middle replaced by an ellipsis (Windows-1252 0x85), keeping its start and end.
std::string ElideMiddle(Canvas& canvas, std::string_view text, int width);

// A region of the image to repaint, x1/y1 included, x2/y2 not.
struct LiveRect {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool Empty() const { return x2 <= x1 || y2 <= y1; }
};

// Where a channel's value label rides: its right edge and its bottom, in image pixels.
struct LiveLabelSpot {
  int right = 0;
  int bottom = 0;
};

class LiveGraph {
 public:
  struct Sample {
    LiveRect dirty;            // what the sample painted
    bool firstColumn = false;  // the run started: the value labels show again
    bool wrapped = false;      // the right edge was reached: a clean grid was drawn
  };

  // New channels start a new run: the points drawn so far are forgotten.
  void SetChannels(std::vector<LiveChannel> channels);
  const std::vector<LiveChannel>& Channels() const { return channels_; }

  // Clears the image of this size, draws the grid; the next sample goes to the left edge.
  void StartDraw(Canvas& canvas, int imageWidth, int imageHeight);
  // Paints one column: at the left edge each selected channel's name, after that one line
  // segment per selected channel from its previous point. `values` holds one value per channel;
  // missing ones count as 0.
  Sample DrawSample(Canvas& canvas, std::span<const double> values);
  // Paints the whole picture again from the run's kept points: the clean grid, the names and
  // every segment in the order the samples painted them, so that it equals what the samples
  // built up one column at a time.
  void Redraw(Canvas& canvas) const;

  // The vertical pixel position of a value of a channel (not truncated, but always finite).
  double Y(int channel, double value) const;
  const LiveGeometry& Geometry() const { return geo_; }
  int Column() const { return column_; }
  // The points of the run so far, one per channel and column (y of channel i in column c at
  // c x channel count + i).
  const std::vector<double>& Points() const { return points_; }
  double PreviousY(int channel) const;
  // The value label's place after the last sample.
  LiveLabelSpot LabelSpot(int channel) const;
  CanvasFont NameFont(std::int32_t color) const;

 private:
  void DrawGrid(Canvas& canvas) const;
  // The names at the left edge at the first column's points; returns the right end of the text.
  int DrawNames(Canvas& canvas, std::span<const double> y) const;
  // One segment per selected channel from `from` to `to` ending at column `column`; returns the
  // rows touched, top and bottom.
  std::pair<int, int> DrawSegments(Canvas& canvas, int column, std::span<const double> from,
                                   std::span<const double> to) const;

  std::vector<LiveChannel> channels_;
  LiveGeometry geo_ = LiveGraphGeometry(kLivePanelWidth, kLivePanelHeight);
  int column_ = 0;
  std::array<double, kGraphSlots> previousY_{};
  std::array<LiveLabelSpot, kGraphSlots> spots_{};
  std::vector<double> points_;
};

}  // namespace orv
