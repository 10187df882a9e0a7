#pragma once
// The chart of an opened recording: its layout on the main window's bitmap and the painter that
// draws it onto the screen bitmap, the printer page or the print preview. The painter draws only
// what the recorded data set already reduced to one value per pixel column; it never reads the
// data file.

#include <cstdint>
#include <string_view>

#include "analysis/chartlayout.h"
#include "analysis/recordeddata.h"
#include "base/canvas.h"

namespace orv {

// Draw's `target`: it only changes font sizes.
inline constexpr int kTargetScreen = 0;
inline constexpr int kTargetPrinter = 1;
inline constexpr int kTargetPreview = 2;

// The chart's typeface; the platform substitutes it when it is missing.
inline constexpr std::string_view kChartFace = "Pragmatica";

// The graph modes: the chart twice the visible width (scrolled), or fitting the window.
inline constexpr int kGraphExtended = 0;
inline constexpr int kGraphOnScreenWidth = 1;

// Channel indexes 0..N-1 whose Axis flag is set, selected or not: each reserves an axis slot.
int AxisFlagCount(const RecordedData& data);

// PlotLeft and PlotRight from the graph set's axis flags, the graph mode (0 extended, any other
// value on screen width) and layout.BoxClientWidth. The plot is kept between 0 and
// kMaxPlotColumns columns wide whatever the window size.
void RecalcSize(ChartLayout& layout, const RecordedData& data, int graphMode);

// The main window's resize layout: stores the scroll box's client width and height, runs
// RecalcSize, and sets Baseline, PlotHeight and DivisionPx.
void LayoutChart(ChartLayout& layout, int boxClientWidth, int boxHeight, const RecordedData& data,
                 int graphMode);

struct ChartStyle {
  bool gridToggle = false;      // false: dotted grid; true: only short tick marks
  bool colorToggle = false;     // false: white on black; true: black on white
  char decimalSeparator = '.';  // the user's locale's, for the tick and axis labels
};

// Base pixels to device pixels: device = trunc(base x scale + offset), toward zero. A scale of
// 0, NaN or infinity counts as 1 and a non-finite offset as 0, so a bad page setup never divides
// by zero; results are clamped to +-kChartCoordLimit before they become integers.
inline constexpr int kChartCoordLimit = 1'000'000'000;
int ChartDevice(double base, double scale, double offset);

struct ChartTransform {
  double ScaleX = 1.0;
  double ScaleY = 1.0;
  double OffsetX = 0.0;
  double OffsetY = 0.0;

  ChartTransform() = default;
  ChartTransform(float scaleX, float scaleY, float offsetX, float offsetY);
  int X(double x) const { return ChartDevice(x, ScaleX, OffsetX); }
  int Y(double y) const { return ChartDevice(y, ScaleY, OffsetY); }
};

// Paints the whole chart. Requires the column arrays and the time ticks of the current window
// (CalcDatMassiv) and a layout made by LayoutChart. OffsetX and OffsetY are the page margins
// (0 on screen); ScaleX and ScaleY turn base pixels into device pixels (1.0 on screen).
void Draw(Canvas& canvas, int target, float ScaleX, float ScaleY, float OffsetX, float OffsetY,
          const RecordedData& data, const ChartLayout& layout, const ChartStyle& style);

// The pieces of Draw that work per channel (chartrender_axes.cpp), in the order Draw runs them.
// Columns of a channel: min(layout.Columns(), its array's length), never negative.
int ChartColumns(const RecordedData& data, const ChartLayout& layout, int channel);
// Zero lines and value axes of the selected channels; `fg` draws the shared zero of "One for
// all". Expects the small label font already set.
void DrawZeroLinesAndAxes(Canvas& canvas, const ChartTransform& tf, const RecordedData& data,
                          const ChartLayout& layout, std::int32_t fg, char decimalSeparator);
// With peaks: each column of a selected channel filled from its highest to its lowest sample,
// in the channel's colour mixed half with the background.
void DrawPeakBands(Canvas& canvas, const ChartTransform& tf, const RecordedData& data,
                   const ChartLayout& layout, std::int32_t background);
std::int32_t PeakBandColor(std::int32_t color, std::int32_t background);
// The curves of the selected channels, with their names at the plot's left edge.
void DrawCurves(Canvas& canvas, const ChartTransform& tf, const RecordedData& data,
                const ChartLayout& layout);

// The scale a channel is drawn with: its graph set Scale, or 1 where that is 0 or not finite.
double ChartScale(float scale);

}  // namespace orv
