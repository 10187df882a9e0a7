/*
 * Draws a live graph of incoming samples onto a Canvas. It scales the layout to the image height,
 * maps each channel's value to a pixel row, and joins consecutive samples with one-pixel-wide
 * segments. Runs go left to right, one column per sample. LiveGraph keeps every drawn point in
 * points_, n values per column, so that Redraw can repaint the run. StartDraw or SetChannels must
 * come before DrawSample, because both reset the column and the stored points. When the run
 * reaches the right edge, the image is wiped and a new run begins.
 */
#include "measure/livegraph.h"

#include <algorithm>
#include <cmath>

#include "common/catalogue.h"

namespace orv {
namespace {

// A point far off the image still draws its segment towards the right side; beyond this it
// makes no difference, and a pixel position must stay a valid int.
constexpr double kFarPixels = 100000.0;

// Rounds toward zero, so both -0.7 and 0.7 become 0. Y clamps its result to kFarPixels beforehand,
// which keeps this cast defined.
int Trunc(double v) {
  return static_cast<int>(std::trunc(v));
}

}  // namespace

// Every size follows the image height. An image exactly kLivePanelHeight tall gives k 1, left 50
// (20 + 30) and font size 8. Negative image sizes count as 0.
LiveGeometry LiveGraphGeometry(int imageWidth, int imageHeight) {
  LiveGeometry g;
  g.width = std::max(imageWidth, 0);
  g.height = std::max(imageHeight, 0);
  g.k = static_cast<double>(g.height) / kLivePanelHeight;
  g.left = Trunc(g.k * 20 + 30);
  g.right = g.width - 10;
  g.bottom = g.height - 10;
  g.step = kLiveGridStep;
  g.fontSize = Trunc(g.k * 2 + 6);
  return g;
}

LiveSize ClampLiveGraphSize(int width, int height) {
  return {std::clamp(width, kLiveMinWidth, kLiveMaxWidth),
          std::clamp(height, kLiveMinHeight, kLiveMaxHeight)};
}

// Bit i of status, for i below the clamped count, appends texts[i] and "; ". For example, status 5
// with count 3 gives texts[0] and texts[2], each followed by "; ".
std::string LimitationText(int status, int limitCount, std::span<const std::string> texts) {
  if (status == 0) return std::string(Msg(msgNoTorqueLimit));
  std::string out(Msg(msgTorqueLimitBy));
  const int count =
      std::clamp(limitCount, 0, static_cast<int>(std::min(texts.size(), kMaxLimitTexts)));
  const auto bits = static_cast<unsigned>(status);
  for (int i = 0; i < count; ++i) {
    if ((bits >> i) & 1u) {
      out += texts[static_cast<std::size_t>(i)];
      out += "; ";
    }
  }
  return out;
}

std::vector<LiveChannel> LiveChannels(const TSetClass& set, std::span<const TDataClass> channels,
                                      int count, int units) {
  // Never more channels than both the records and the graph slots hold. A negative count gives no
  // channels.
  const int n = std::clamp(count, 0,
                           static_cast<int>(std::min<std::size_t>(
                               channels.size(), static_cast<std::size_t>(kGraphSlots))));
  std::vector<LiveChannel> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    LiveChannel& c = out[static_cast<std::size_t>(i)];
    c.name = channels[static_cast<std::size_t>(i)].Name;
    c.unit = UnitText(channels[static_cast<std::size_t>(i)], units);
    c.selected = set.Select[i] != 0;
    c.scale = set.Scale[i];
    // With OneForAll set, every channel takes slot 0's offset.
    c.displ = set.OneForAll != 0 ? set.Displ[0] : set.Displ[i];
    c.color = set.Color[i];
  }
  return out;
}

std::string LiveNameText(const LiveChannel& channel) {
  if (channel.unit.empty()) return channel.name;
  return channel.name + " [" + channel.unit + "]";
}

// Returns the text unchanged when it fits. Otherwise the cut alternates sides, starting with the
// head. For "abcdef" the first try is "ab", `ellipsis`, "def", and the second is "ab", `ellipsis`,
// "ef". If not even `ellipsis` alone fits, it is still returned.
std::string ElideMiddle(Canvas& canvas, std::string_view text, int width) {
  if (canvas.TextWidth(text) <= width) return std::string(text);
  const std::string_view ellipsis = "\x85";
  // Drop characters from the middle, one at a time alternately from each side, until it fits.
  std::size_t head = text.size() / 2;
  std::size_t tail = text.size() - head;
  bool fromHead = true;
  while (head + tail > 0) {
    if ((fromHead && head > 0) || tail == 0)
      --head;
    else
      --tail;
    fromHead = !fromHead;
    std::string candidate(text.substr(0, head));
    candidate += ellipsis;
    candidate += text.substr(text.size() - tail);
    if (canvas.TextWidth(candidate) <= width) return candidate;
  }
  return std::string(ellipsis);
}

// Extra channels beyond kGraphSlots are dropped, since DrawSample keeps their y values in
// fixed-size arrays. Clearing the column and points makes the next sample start a new run.
void LiveGraph::SetChannels(std::vector<LiveChannel> channels) {
  if (channels.size() > static_cast<std::size_t>(kGraphSlots)) channels.resize(kGraphSlots);
  channels_ = std::move(channels);
  column_ = 0;
  points_.clear();
}

CanvasFont LiveGraph::NameFont(std::int32_t color) const {
  CanvasFont f;
  f.face = "Arial";
  f.pointSize = geo_.fontSize;
  f.color = color;
  return f;
}

// Reserving room for a full run avoids reallocating while samples arrive.
void LiveGraph::StartDraw(Canvas& canvas, int imageWidth, int imageHeight) {
  geo_ = LiveGraphGeometry(imageWidth, imageHeight);
  column_ = 0;
  points_.clear();
  // One point per channel and column for a run across the whole width.
  points_.reserve(static_cast<std::size_t>(std::max(geo_.right - geo_.left + 1, 1)) *
                  channels_.size());
  DrawGrid(canvas);
}

// Clears to white and draws the dotted lines at grid steps scaled by k. It leaves the font and pen
// black for the caller.
void LiveGraph::DrawGrid(Canvas& canvas) const {
  canvas.SetPen({kBlack, 1, PenStyle::Solid});
  canvas.Rectangle(0, 0, geo_.width, geo_.height, kWhite);
  canvas.SetPen({kLiveGridColor, 1, PenStyle::Dot});
  for (int s = 0; s < kLivePanelHeight / 10 - 1; ++s) {
    const int y = Trunc(geo_.bottom - geo_.step * s * geo_.k);
    canvas.Line(geo_.left, y, geo_.right, y);
  }
  canvas.SetFont(NameFont(kBlack));
  canvas.SetPen({kBlack, 1, PenStyle::Solid});
}

// Only selected channels are labelled, each at its own y. The result is the rightmost pixel a name
// reached, and never less than left + 1. DrawSample uses it as the width of the area to repaint.
int LiveGraph::DrawNames(Canvas& canvas, std::span<const double> y) const {
  int textRight = geo_.left + 1;
  for (std::size_t i = 0; i < channels_.size() && i < y.size(); ++i) {
    const LiveChannel& c = channels_[i];
    if (!c.selected) continue;
    canvas.SetPen({c.color, 1, PenStyle::Solid});
    canvas.SetFont(NameFont(c.color));
    // Ending at the plot's left edge where the margin holds it; a longer one starts at the
    // image's left edge and runs into the plot, losing its middle only where even the image is
    // too narrow.
    const std::string text = ElideMiddle(canvas, LiveNameText(c), std::max(geo_.right - 1, 0));
    const int width = canvas.TextWidth(text);
    const int x = std::max(geo_.left - width - 1, 1);
    canvas.TextOut(x, Trunc(y[i]) - 5, text);
    textRight = std::max(textRight, x + width + 1);
  }
  return textRight;
}

// Each segment runs from the previous column to `column`. The result is the lowest and highest y
// drawn. With no selected channel it stays (height, -1).
std::pair<int, int> LiveGraph::DrawSegments(Canvas& canvas, int column,
                                            std::span<const double> from,
                                            std::span<const double> to) const {
  const int x = geo_.left + column;
  int top = geo_.height;
  int low = -1;
  for (std::size_t i = 0; i < channels_.size() && i < from.size() && i < to.size(); ++i) {
    const LiveChannel& c = channels_[i];
    if (!c.selected) continue;
    const int y0 = Trunc(from[i]);
    const int y1 = Trunc(to[i]);
    canvas.SetPen({c.color, 1, PenStyle::Solid});
    canvas.Line(x - 1, y0, x, y1);
    top = std::min({top, y0, y1});
    low = std::max({low, y0, y1});
  }
  return {top, low};
}

// Repaints from points_. Column 0 gets the names, then segments join each column to the next.
// Fewer than n stored values means nothing has been drawn yet, so only the grid is painted.
void LiveGraph::Redraw(Canvas& canvas) const {
  DrawGrid(canvas);
  const std::size_t n = channels_.size();
  if (n == 0 || points_.size() < n) return;
  const std::span<const double> all(points_);
  DrawNames(canvas, all.first(n));
  const std::size_t columns = points_.size() / n;
  for (std::size_t c = 1; c < columns; ++c)
    DrawSegments(canvas, static_cast<int>(c), all.subspan((c - 1) * n, n), all.subspan(c * n, n));
  canvas.SetFont(NameFont(kBlack));
  canvas.SetPen({kBlack, 1, PenStyle::Solid});
}

// A zero or non-finite scale counts as 1, and a NaN result or an unknown channel lands on the
// bottom line. For example, an offset of 2 with value 50 at scale 10 sits 7 grid steps above the
// bottom.
double LiveGraph::Y(int channel, double value) const {
  if (channel < 0 || static_cast<std::size_t>(channel) >= channels_.size()) return geo_.bottom;
  const LiveChannel& c = channels_[static_cast<std::size_t>(channel)];
  const double scale = c.scale == 0.0 || !std::isfinite(c.scale) ? 1.0 : c.scale;
  const double y = geo_.bottom - (c.displ + value / scale) * geo_.step * geo_.k;
  if (std::isnan(y)) return geo_.bottom;
  return std::clamp(y, -kFarPixels, kFarPixels);
}

// Out-of-range channels return 0 rather than read past the array.
double LiveGraph::PreviousY(int channel) const {
  if (channel < 0 || channel >= kGraphSlots) return 0.0;
  return previousY_[static_cast<std::size_t>(channel)];
}

LiveLabelSpot LiveGraph::LabelSpot(int channel) const {
  if (channel < 0 || channel >= kGraphSlots) return {};
  return spots_[static_cast<std::size_t>(channel)];
}

LiveGraph::Sample LiveGraph::DrawSample(Canvas& canvas, std::span<const double> values) {
  Sample result;
  const std::size_t n = channels_.size();
  // Missing values count as 0.
  std::array<double, kGraphSlots> y{};
  for (std::size_t i = 0; i < n; ++i)
    y[i] = Y(static_cast<int>(i), i < values.size() ? values[i] : 0.0);
  const std::span<const double> now(y.data(), n);

  if (column_ == 0) {
    // A new run: the names mark the curves at the left edge, and every channel's previous
    // point comes from this sample, so nothing joins the old run to the new one.
    result.firstColumn = true;
    points_.clear();
    const int textRight = DrawNames(canvas, now);
    for (std::size_t i = 0; i < n; ++i)
      previousY_[i] = y[i];
    // The area to repaint spans from the left of the image to the end of the widest name.
    result.dirty = {0, 0, std::min(textRight, geo_.width), geo_.height};
  } else {
    const auto [top, low] =
        DrawSegments(canvas, column_, std::span<const double>(previousY_.data(), n), now);
    // One pixel around the segments: the painter may touch the end point.
    const int x = geo_.left + column_;
    result.dirty = {std::max(x - 2, 0), std::max(top - 1, 0), std::min(x + 2, geo_.width),
                    std::min(low + 2, geo_.height)};
    // Unselected channels keep their old previous y, but points_ still records their new value.
    for (std::size_t i = 0; i < n; ++i)
      if (channels_[i].selected) previousY_[i] = y[i];
  }
  points_.insert(points_.end(), now.begin(), now.end());

  // The label spot follows the newest point of each selected curve.
  for (std::size_t i = 0; i < n; ++i)
    if (channels_[i].selected) spots_[i] = {geo_.left + column_, Trunc(previousY_[i])};

  ++column_;
  // For example, with left 50 and right 790 a run covers columns 0 to 740. After column 740, the
  // whole image is wiped and redrawn with the same geometry.
  if (column_ > geo_.right - geo_.left) {
    StartDraw(canvas, geo_.width, geo_.height);
    result.wrapped = true;
    result.dirty = {0, 0, geo_.width, geo_.height};
  }
  return result;
}

}  // namespace orv
