#pragma once
// Where the chart lies on the screen bitmap, in base pixels: recomputed by the main window's
// layout whenever the window, the graph mode or the graph set's axes change.

namespace orv {

inline constexpr int kAxisSlotWidth = 20;

struct ChartLayout {
  int PlotLeft = 2 * kAxisSlotWidth;  // right of the value axes
  int PlotRight = 0;                  // the plot's right end
  int Baseline = 0;                   // y of the time axis
  int PlotHeight = 0;                 // Baseline - 15
  int DivisionPx = 10;                // one vertical grid division
  int BoxHeight = 0;                  // the scroll box's height (= the image's height)
  int BoxClientWidth = 0;             // the scroll box's client width

  // Plot columns per channel.
  int Columns() const { return PlotRight - PlotLeft; }
};

}  // namespace orv
