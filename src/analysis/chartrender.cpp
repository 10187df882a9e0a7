#include "analysis/chartrender.h"

// The chart's layout on the main window's bitmap and the painter that draws its header, time
// axis, grid, title and curves on any canvas.

#include <algorithm>
#include <cmath>
#include <string>

#include "base/cp1252.h"
#include "base/picture.h"
#include "common/catalogue.h"

namespace orv {

namespace {

constexpr int kHeaderPt = 7;
constexpr int kLabelPt = 6;
constexpr int kPreviewLabelPt = 5;
constexpr int kTitlePt = 10;
// More time ticks or grid lines than plot columns cannot be told apart; the cap only guards
// against tick values a broken window computation could leave behind.
constexpr int kMaxLines = kMaxPlotColumns + 1;

int ClampInt(long long v, int lo, int hi) {
  return static_cast<int>(std::clamp<long long>(v, lo, hi));
}

CanvasFont ChartFont(int pointSize, std::int32_t color) {
  CanvasFont f;
  f.face = std::string(kChartFace);
  f.pointSize = pointSize;
  f.color = color;
  return f;
}

// The header line: recording date, file title and identification words.
std::string HeaderText(const RecordedData& data) {
  const RecordedHeader& h = data.header;
  std::string text = MsgFormat(
      msgRecordedAtFmt,
      {std::int64_t{h.RecordDay}, std::int64_t{h.RecordMonth}, std::int64_t{h.RecordYear}});
  text += " ; ''" + data.fileTitle + "'' ; ";
  text += std::to_string(h.IdentWords[3]) + "/" + std::to_string(h.IdentWords[0]) + "." +
          std::to_string(h.IdentWords[2]) + "." + std::to_string(h.IdentWords[1]);
  // The catalogue and the path are UTF-8; the canvas takes Windows-1252.
  return Utf8ToCp1252(text);
}

void DrawHeader(Canvas& canvas, const ChartTransform& tf, const RecordedData& data,
                std::int32_t fg) {
  canvas.SetFont(ChartFont(kHeaderPt, fg));
  // The header's x is not scaled: it stays 5 device pixels inside the left margin.
  canvas.TextOut(ChartDevice(5.0, 1.0, tf.OffsetX), tf.Y(2.0), HeaderText(data));
  const std::vector<std::string>& codes = data.header.ErrorCodes;
  if (codes.empty()) return;
  canvas.TextOut(ChartDevice(2.0 * tf.ScaleX, 1.0, tf.OffsetX), tf.Y(12.0),
                 Utf8ToCp1252(Msg(msgCodeNo)));
  const int x = ChartDevice(12.0 * tf.ScaleX, 1.0, tf.OffsetX);
  const std::size_t shown = std::min<std::size_t>(codes.size(), kMaxRecordedErrorCodes);
  for (std::size_t i = 0; i < shown; ++i) {
    canvas.TextOut(x, tf.Y(10.0 * static_cast<double>(i) + 22.0), codes[i]);
  }
}

void DrawTimeAxis(Canvas& canvas, const ChartTransform& tf, const RecordedData& data,
                  const ChartLayout& layout, std::int32_t fg) {
  canvas.SetPen({fg, 2, PenStyle::Solid});
  // 0 while PlotLeft matches the graph set's axis flags.
  const double xa =
      static_cast<double>(layout.PlotLeft) - kAxisSlotWidth * (2.0 + AxisFlagCount(data));
  const double right = layout.PlotRight;
  const double base = layout.Baseline;
  canvas.Line(tf.X(xa + 10.0), tf.Y(base), tf.X(right + 10.0), tf.Y(base));
  canvas.MoveTo(tf.X(right + 5.0), tf.Y(base - 2.0));
  canvas.LineTo(tf.X(right + 10.0), tf.Y(base));
  canvas.LineTo(tf.X(right + 5.0), tf.Y(base + 2.0));
}

void DrawTimeTicks(Canvas& canvas, const ChartTransform& tf, const RecordedData& data,
                   const ChartLayout& layout, const ChartStyle& style, int target) {
  const RecordedView& v = data.view;
  const double base = layout.Baseline;
  const double top = style.gridToggle ? base - 5.0 : base - layout.PlotHeight;
  CanvasFont font = canvas.Font();
  font.pointSize = target == kTargetPreview ? kPreviewLabelPt : kLabelPt;
  canvas.SetFont(font);
  const char* picture = v.TickStep >= 1.0 ? "###.#;;0" : "0.0#;;0";
  for (int i = 0; i < kMaxLines && static_cast<float>(i) <= v.TickCount; ++i) {
    const double x = layout.PlotLeft + i * static_cast<double>(v.TickPx);
    canvas.Line(tf.X(x), tf.Y(top), tf.X(x), tf.Y(base + 5.0));
    const std::string label = FormatPicture(static_cast<double>(v.TimeStart) + i * v.TickStep,
                                            picture, style.decimalSeparator);
    const int half = canvas.TextWidth(label) / 2;
    canvas.TextOut(ChartDevice(x * tf.ScaleX - half, 1.0, tf.OffsetX), tf.Y(base + 5.0), label);
  }
}

void DrawHorizontalGrid(Canvas& canvas, const ChartTransform& tf, const ChartLayout& layout) {
  const int step = layout.DivisionPx;
  for (int i = 0; i < kMaxLines && static_cast<long long>(i) * step <= layout.PlotHeight; ++i) {
    const double y = static_cast<double>(layout.Baseline) - static_cast<double>(i) * step;
    canvas.Line(tf.X(layout.PlotLeft), tf.Y(y), tf.X(layout.PlotRight), tf.Y(y));
    if (step <= 0) break;  // a window too low for divisions: the baseline's line only
  }
}

void DrawTitle(Canvas& canvas, const ChartTransform& tf, const RecordedData& data,
               const ChartLayout& layout, std::int32_t fg) {
  CanvasFont font = ChartFont(kTitlePt, fg);
  font.bold = font.italic = font.underline = true;
  canvas.SetFont(font);
  const std::string& title = data.header.GraphSet.Title;
  const int w = canvas.TextWidth(title) + 3;
  const double x = static_cast<double>(layout.PlotRight / 2) * tf.ScaleX - w / 2;
  canvas.TextOut(ChartDevice(x, 1.0, tf.OffsetX), tf.Y(layout.Baseline + 15.0), title);
}

}  // namespace

int AxisFlagCount(const RecordedData& data) {
  const int n = std::clamp(data.header.ChannelCount, 0, kRecordedChannels);
  int count = 0;
  for (int i = 0; i < n; ++i)
    count += data.header.GraphSet.Axis[i] != 0 ? 1 : 0;
  return count;
}

void RecalcSize(ChartLayout& layout, const RecordedData& data, int graphMode) {
  layout.PlotLeft = kAxisSlotWidth * (2 + AxisFlagCount(data));
  const long long client = layout.BoxClientWidth;
  const long long right = graphMode == kGraphExtended ? 2 * client : client - 22;
  layout.PlotRight = ClampInt(right, layout.PlotLeft, layout.PlotLeft + kMaxPlotColumns);
}

void LayoutChart(ChartLayout& layout, int boxClientWidth, int boxHeight, const RecordedData& data,
                 int graphMode) {
  layout.BoxClientWidth = boxClientWidth;
  layout.BoxHeight = boxHeight;
  RecalcSize(layout, data, graphMode);
  const long long baseline =
      static_cast<long long>(boxHeight) - (graphMode == kGraphExtended ? 60 : 45);
  layout.Baseline = ClampInt(baseline, -kChartCoordLimit, kChartCoordLimit);
  layout.PlotHeight = layout.Baseline - 15;
  layout.DivisionPx = layout.PlotHeight / 50 - 1;
}

int ChartDevice(double base, double scale, double offset) {
  if (scale == 0.0 || !std::isfinite(scale)) scale = 1.0;
  if (!std::isfinite(offset)) offset = 0.0;
  const double v = base * scale + offset;
  if (std::isnan(v)) return 0;
  const double limit = kChartCoordLimit;
  return static_cast<int>(std::clamp(v, -limit, limit));
}

ChartTransform::ChartTransform(float scaleX, float scaleY, float offsetX, float offsetY)
    : ScaleX(ChartScale(scaleX)),
      ScaleY(ChartScale(scaleY)),
      OffsetX(std::isfinite(offsetX) ? offsetX : 0.0),
      OffsetY(std::isfinite(offsetY) ? offsetY : 0.0) {}

double ChartScale(float scale) {
  return scale == 0.0f || !std::isfinite(scale) ? 1.0 : static_cast<double>(scale);
}

void Draw(Canvas& canvas, int target, float ScaleX, float ScaleY, float OffsetX, float OffsetY,
          const RecordedData& data, const ChartLayout& layout, const ChartStyle& style) {
  const ChartTransform tf(ScaleX, ScaleY, OffsetX, OffsetY);
  const std::int32_t fg = style.colorToggle ? kBlack : kWhite;
  const std::int32_t bg = style.colorToggle ? kWhite : kBlack;

  // 1-2: the background, then a black pen; texts are always drawn on a transparent background.
  canvas.SetPen({kWhite, 1, PenStyle::Solid});
  canvas.Rectangle(0, 0, tf.X(layout.PlotRight + 20.0), tf.Y(layout.BoxHeight), bg);
  canvas.SetPen({kBlack, 1, PenStyle::Solid});

  // 3-4: header and error codes.
  DrawHeader(canvas, tf, data, fg);

  // 5: time axis with its arrow.
  DrawTimeAxis(canvas, tf, data, layout, fg);

  // 6-7: the grid pen and the small font; the axis caption right-aligned at the plot's end.
  canvas.SetPen({kGrey, 1, style.gridToggle ? PenStyle::Solid : PenStyle::Dot});
  canvas.SetFont(ChartFont(kLabelPt, fg));
  const std::string seconds = Utf8ToCp1252(Msg(msgSeconds));
  canvas.TextOut(
      ChartDevice(layout.PlotRight * tf.ScaleX - canvas.TextWidth(seconds), 1.0, tf.OffsetX),
      tf.Y(layout.Baseline + 12.0), seconds);

  // 8-9: time ticks with their labels, and the horizontal grid.
  DrawTimeTicks(canvas, tf, data, layout, style, target);
  if (!style.gridToggle) DrawHorizontalGrid(canvas, tf, layout);

  // 10: title.
  DrawTitle(canvas, tf, data, layout, fg);

  // 11: back to a solid pen and the plain small font.
  CanvasPen pen = canvas.Pen();
  pen.style = PenStyle::Solid;
  canvas.SetPen(pen);
  canvas.SetFont(ChartFont(target == kTargetPreview ? kPreviewLabelPt : kLabelPt, fg));

  // 12-13: zero lines and value axes, then the curves (over their peak bands).
  DrawZeroLinesAndAxes(canvas, tf, data, layout, fg, style.decimalSeparator);
  DrawPeakBands(canvas, tf, data, layout, bg);
  DrawCurves(canvas, tf, data, layout);
}

}  // namespace orv
