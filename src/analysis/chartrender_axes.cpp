// The per-channel part of the chart: zero lines, value axes and curves.

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/chartrender.h"
#include "base/picture.h"

namespace orv {

namespace {

// An axis longer than this many divisions runs far past any page; the cap keeps a tiny scale
// or a wild value from drawing millions of ticks.
constexpr double kMaxAxisDivisions = 10000.0;

int ChannelCount(const RecordedData& data) {
  return std::clamp(data.header.ChannelCount, 0, kRecordedChannels);
}

// The channel's zero line, in grid divisions above the time axis.
double Displacement(const TSetClass& set, int channel) {
  return static_cast<double>(set.OneForAll != 0 ? set.Displ[0] : set.Displ[channel]);
}

PenStyle CurveStyle(std::uint8_t lineStyle) {
  return lineStyle <= 3 ? static_cast<PenStyle>(lineStyle) : PenStyle::Solid;
}

// Whole divisions of a value range, toward zero, kept within the cap.
int Divisions(double valueOverScale) {
  if (std::isnan(valueOverScale)) return 0;
  return static_cast<int>(
      std::trunc(std::clamp(valueOverScale, -kMaxAxisDivisions, kMaxAxisDivisions)));
}

struct Range {
  float hi = 0.0f;  // starts at 0, so hi >= 0 >= lo
  float lo = 0.0f;
};

Range ChannelRange(const float* values, int columns) {
  Range r;
  for (int j = 0; j < columns; ++j) {
    const float v = values[j];
    if (v == kNoValue) continue;
    if (v > r.hi) r.hi = v;
    if (v < r.lo) r.lo = v;
  }
  return r;
}

void DrawValueAxis(Canvas& canvas, const ChartTransform& tf, const RecordedData& data,
                   const ChartLayout& layout, int channel, int k, double d, char sep) {
  const TSetClass& set = data.header.GraphSet;
  const double scale = ChartScale(set.Scale[channel]);
  const Range r =
      ChannelRange(data.view.DatMassiv[channel].data(), ChartColumns(data, layout, channel));
  const int top = Divisions(r.hi / scale);
  const int bottom = r.lo / scale > 0.0 ? 0 : Divisions(-r.lo / scale);
  const double base = layout.Baseline;
  const double div = layout.DivisionPx;
  const double x = static_cast<double>(layout.PlotLeft) - (k + 2.0) * kAxisSlotWidth;
  const double yTop = base - 7.0 - (d + top) * div;

  canvas.Line(tf.X(x), tf.Y(base - (d - bottom) * div), tf.X(x), tf.Y(yTop));
  canvas.MoveTo(tf.X(x - 3.0), tf.Y(yTop + 7.0));
  canvas.LineTo(tf.X(x), tf.Y(yTop));
  canvas.LineTo(tf.X(x + 2.0), tf.Y(yTop + 7.0));

  canvas.SetFontColor(set.Color[channel]);
  const std::string& name = data.header.Channels[channel].Name;
  canvas.TextOut(ChartDevice(x * tf.ScaleX - (canvas.TextWidth(name) - 3), 1.0, tf.OffsetX),
                 tf.Y(base - 27.0 - (d + top) * div), name);

  for (int t = 0; t <= bottom + top; ++t) {
    const double y = base - (d - bottom + t) * div;
    canvas.Line(tf.X(x - 2.0), tf.Y(y), tf.X(x + 3.0), tf.Y(y));
    const std::string label = FormatPicture(static_cast<double>(t - bottom) * scale, "##0.##", sep);
    canvas.TextOut(ChartDevice(x * tf.ScaleX - (canvas.TextWidth(label) + 3), 1.0, tf.OffsetX),
                   tf.Y(y), label);
  }
}

}  // namespace

int ChartColumns(const RecordedData& data, const ChartLayout& layout, int channel) {
  if (channel < 0 || channel >= kRecordedChannels) return 0;
  const long long available = static_cast<long long>(data.view.DatMassiv[channel].size());
  return static_cast<int>(std::clamp<long long>(layout.Columns(), 0, available));
}

void DrawZeroLinesAndAxes(Canvas& canvas, const ChartTransform& tf, const RecordedData& data,
                          const ChartLayout& layout, std::int32_t fg, char decimalSeparator) {
  const TSetClass& set = data.header.GraphSet;
  const double left = layout.PlotLeft;
  const double right = layout.PlotRight;
  int k = 0;
  for (int i = 0; i < ChannelCount(data); ++i) {
    const double d = Displacement(set, i);
    const double y0 = layout.Baseline - d * layout.DivisionPx;
    if (set.OneForAll != 0 && i == 0) {
      // The shared zero, two device pixels thick, whether or not channel 0 is drawn.
      canvas.SetPen({fg, 1, PenStyle::Dash});
      const int y = tf.Y(y0);
      canvas.Line(tf.X(left), y, tf.X(right), y);
      canvas.Line(tf.X(left), y + 1, tf.X(right), y + 1);
    }
    if (set.Select[i] == 0) continue;
    canvas.SetPen({set.Color[i], 2, PenStyle::Solid});
    if (set.OneForAll == 0) canvas.Line(tf.X(left), tf.Y(y0), tf.X(right), tf.Y(y0));
    if (set.Axis[i] == 0) continue;
    DrawValueAxis(canvas, tf, data, layout, i, k, d, decimalSeparator);
    ++k;
  }
}

std::int32_t PeakBandColor(std::int32_t color, std::int32_t background) {
  // Halfway between the curve's colour and the background, per component.
  std::int32_t mixed = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = (color >> shift) & 0xFF;
    const int b = (background >> shift) & 0xFF;
    mixed |= ((a + b) / 2) << shift;
  }
  return mixed;
}

void DrawPeakBands(Canvas& canvas, const ChartTransform& tf, const RecordedData& data,
                   const ChartLayout& layout, std::int32_t background) {
  const RecordedView& v = data.view;
  if (!v.HasPeaks) return;
  const TSetClass& set = data.header.GraphSet;
  const double left = layout.PlotLeft;
  const double div = layout.DivisionPx;
  // Bands are cut to the chart's height: a value far off the scale fills no more than that.
  const int chartTop = tf.Y(0.0);
  const int chartBottom = tf.Y(layout.BoxHeight);
  std::vector<CanvasSpan> spans;
  for (int i = 0; i < ChannelCount(data); ++i) {
    if (set.Select[i] == 0) continue;
    const std::vector<float>& low = v.PeakLow[static_cast<std::size_t>(i)];
    const std::vector<float>& high = v.PeakHigh[static_cast<std::size_t>(i)];
    const int columns = std::min({ChartColumns(data, layout, i), static_cast<int>(low.size()),
                                  static_cast<int>(high.size())});
    const double y0 = layout.Baseline - Displacement(set, i) * div;
    const double scale = ChartScale(set.Scale[i]);
    spans.clear();
    for (int j = 0; j < columns; ++j) {
      if (low[j] == kNoValue && high[j] == kNoValue) continue;
      const int yLow = tf.Y(y0 - div * static_cast<double>(low[j]) / scale);
      const int yHigh = tf.Y(y0 - div * static_cast<double>(high[j]) / scale);
      const int top = std::max(std::min(yLow, yHigh), chartTop);
      const int bottom = std::min(std::max(yLow, yHigh) + 1, chartBottom);
      if (bottom <= top) continue;
      const int x1 = tf.X(left + j);
      const int x2 = tf.X(left + j + 1);
      // A neighbour with the same band widens the span before it.
      if (!spans.empty() && spans.back().x2 == x1 && spans.back().top == top &&
          spans.back().bottom == bottom) {
        spans.back().x2 = x2;
        continue;
      }
      spans.push_back({x1, x2, top, bottom});
    }
    canvas.FillSpans(spans, PeakBandColor(set.Color[i], background));
  }
}

void DrawCurves(Canvas& canvas, const ChartTransform& tf, const RecordedData& data,
                const ChartLayout& layout) {
  const TSetClass& set = data.header.GraphSet;
  const double left = layout.PlotLeft;
  const double div = layout.DivisionPx;
  for (int i = 0; i < ChannelCount(data); ++i) {
    canvas.SetPen({set.Color[i], 1, CurveStyle(set.LineStyle[i])});
    if (set.Select[i] == 0) continue;
    const double y0 = layout.Baseline - Displacement(set, i) * div;
    const double scale = ChartScale(set.Scale[i]);
    const float* values = data.view.DatMassiv[i].data();
    const int columns = ChartColumns(data, layout, i);
    bool started = false;
    int yPrev = 0;
    for (int j = 0; j < columns; ++j) {
      const float v = values[j];
      if (v == kNoValue) continue;
      const double y = y0 - div * static_cast<double>(v) / scale;
      const int yDev = tf.Y(y);
      if (!started) {
        // The first value names the curve at the plot's left edge.
        started = true;
        canvas.SetFontColor(set.Color[i]);
        const std::string& name = data.header.Channels[i].Name;
        canvas.TextOut(
            ChartDevice((left - 2.0) * tf.ScaleX - canvas.TextWidth(name), 1.0, tf.OffsetX),
            tf.Y(y - 5.0), name);
        canvas.MoveTo(tf.X(left + j), yDev);
      } else {
        // The pen stands at the previous value's point, so gaps of NoValue columns are
        // bridged by one straight segment.
        canvas.LineTo(tf.X(left + j), yDev);
      }
      yPrev = yDev;
    }
    // The last value runs on to the plot's right end.
    if (started) canvas.LineTo(tf.X(left + layout.Columns()), yPrev);
  }
}

}  // namespace orv
