#pragma once
// orv-tool dat plot: a recording's chart as a PDF page (as printing makes it) or a PNG picture
// (as the screen shows it). The command line and the chart to draw are prepared here without
// the toolkit; plot_qt.cpp paints and writes the file.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/chartlayout.h"
#include "analysis/chartrender.h"
#include "analysis/recordeddata.h"

namespace orv::tool {

enum class PlotFormat { Pdf, Png };

inline constexpr int kPlotDefaultWidth = 1600;
inline constexpr int kPlotMinWidth = 200;
inline constexpr int kPlotMaxWidth = 8000;

struct PlotArgs {
  std::string file;
  std::string out;
  PlotFormat format = PlotFormat::Pdf;
  std::string grf;  // empty: the recording's own graph set
  std::optional<double> from;
  std::optional<double> to;
  int width = kPlotDefaultWidth;
  bool partial = false;  // a file cut short gives its whole samples
};

// True when `args` (the words after the program name) ask for dat plot.
bool IsPlotCommand(const std::vector<std::string>& args);

// The options of dat plot; none (and a line on `err`) for a wrong command line.
std::optional<PlotArgs> ParsePlotArgs(const std::vector<std::string>& args, std::ostream& err);

// The chart as the main window would hold it: the recording opened, the graph set taken, the
// time window set and reduced to one value a pixel column, laid out "On screen width" on an
// image `width` pixels wide with the proportions of an A4 landscape page.
struct PlotScene {
  RecordedData data;
  ChartLayout layout;
  ChartStyle style;
  int imageWidth = 0;
  int imageHeight = 0;
};

// None, with the reason in `why`, for a file that cannot be drawn.
std::optional<PlotScene> PreparePlot(const PlotArgs& args, std::string& why);

}  // namespace orv::tool
