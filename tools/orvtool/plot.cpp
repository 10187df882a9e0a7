/*
 * Turns dat plot's command line into PlotArgs and builds a PlotScene ready to paint, writing
 * nothing itself. ParsePlotArgs checks the options and picks the format from the output name's
 * ending. PreparePlot opens the recording through a LastMessage, so any message the reading code
 * would show becomes the failure reason. It then lays an optional graph set file over the
 * recording's own, limits the time window to the recording, and lays out and reduces the chart for
 * an image of the asked width.
 */
#include "orvtool/plot.h"

// orv-tool dat plot's command line and the chart it prepares to draw.

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/atomicfile.h"
#include "common/settings.h"
#include "lists/graphset.h"
#include "orvtool/tables.h"

namespace orv::tool {

namespace {

// The largest graph set file: its fixed block and the longest title.
constexpr std::size_t kMaxGrfBytes = 1u << 16;

// Keeps the last message the reading code would have shown.
class LastMessage final : public MessageBoxes {
 public:
  // Only the message body is kept, and each message replaces the one before.
  void Show(std::string_view body, std::string_view, MsgStyle) override { text = body; }
  // Every question is answered no, and its text is kept as the reason.
  bool Ask(std::string_view body, std::string_view) override {
    text = body;
    return false;
  }
  std::string text;
};

// Lowercases ASCII letters only and leaves other bytes as they are, so "OUT.PNG" still matches
// ".png".
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The whole text must be one finite number: "1.5x", "", "inf" and "nan" all give none.
std::optional<double> Number(const std::string& text) {
  double v = 0.0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

bool IsPlotCommand(const std::vector<std::string>& args) {
  return args.size() >= 2 && args[0] == "dat" && args[1] == "plot";
}

std::optional<PlotArgs> ParsePlotArgs(const std::vector<std::string>& args, std::ostream& err) {
  auto bad = [&](const std::string& why) -> std::optional<PlotArgs> {
    err << "orv-tool: dat plot: " << why << "\n";
    return std::nullopt;
  };
  if (!IsPlotCommand(args)) return bad("not a plot command");
  PlotArgs a;
  std::vector<std::string> files;
  // Options and the two file names may come in any order, and a repeated option keeps its last
  // value.
  for (std::size_t i = 2; i < args.size(); ++i) {
    const std::string& w = args[i];
    if (w == "--grf" || w == "--from" || w == "--to" || w == "--width") {
      if (i + 1 >= args.size()) return bad(w + " needs a value");
      // The next word is taken as the value even when it starts with "--".
      const std::string& v = args[++i];
      if (w == "--grf") {
        a.grf = v;
        continue;
      }
      const std::optional<double> n = Number(v);
      if (!n) return bad(w + " takes a number, not \"" + v + "\"");
      if (w == "--from") a.from = *n;
      if (w == "--to") a.to = *n;
      if (w == "--width") {
        // For example, 1600.5 and 150 are refused, while 1600.0 is taken as 1600.
        if (*n != std::trunc(*n) || *n < kPlotMinWidth || *n > kPlotMaxWidth)
          return bad("--width takes whole pixels from " + std::to_string(kPlotMinWidth) + " to " +
                     std::to_string(kPlotMaxWidth));
        a.width = static_cast<int>(*n);
      }
    } else if (w == "--partial") {
      a.partial = true;
    } else if (w.rfind("--", 0) == 0) {
      return bad("unknown option " + w);
    } else {
      files.push_back(w);
    }
  }
  // The first plain word is the recording and the second is the output file.
  if (files.size() != 2) return bad("give the recording and the output file");
  a.file = files[0];
  a.out = files[1];
  const std::string lower = Lower(a.out);
  if (EndsWith(lower, ".pdf")) {
    a.format = PlotFormat::Pdf;
  } else if (EndsWith(lower, ".png")) {
    a.format = PlotFormat::Png;
  } else {
    return bad("the output file must end in .pdf or .png");
  }
  // A lone negative --to is not checked here; PreparePlot then finds an empty window.
  if (a.from && *a.from < 0.0) return bad("--from must not be negative");
  // Equal --from and --to are refused.
  if (a.from && a.to && *a.to <= *a.from) return bad("--to must be later than --from");
  return a;
}

std::optional<PlotScene> PreparePlot(const PlotArgs& args, std::string& why) {
  PlotScene scene;
  LastMessage boxes;
  if (!OpenRecording(args.file, scene.data, boxes,
                     args.partial ? CutFile::Take : CutFile::Refuse)) {
    why = boxes.text.empty() ? "cannot be read" : boxes.text;
    // Of a file cut short, say how much --partial would draw.
    const DataLogHeaderResult read = ReadDataLogHeader(std::filesystem::path(args.file));
    if (read.cut) why = RefusalOf(read);
    return std::nullopt;
  }
  RecordedHeader& h = scene.data.header;
  if (!args.grf.empty()) {
    const auto bytes = ReadFileHead(args.grf, kMaxGrfBytes);
    if (!bytes) {
      why = args.grf + " cannot be read";
      return std::nullopt;
    }
    // As the graph setup opens one: a short file changes only the fields it holds in full.
    TSetClass set = h.GraphSet;
    // Only a bad title is refused; every other read result is kept.
    if (ReadGraphSetFile(*bytes, set) == GraphSetFileRead::BadTitle) {
      why = args.grf + " is not a graph set file";
      return std::nullopt;
    }
    h.GraphSet = set;
  }
  RecordedView& v = scene.data.view;
  const double duration = h.Duration;
  const double from = args.from.value_or(0.0);
  // Only `to` is limited to the duration. With a 60 s recording, --to 100 gives 60, and --from 70
  // gives the window 70 to 60, which fails below.
  const double to = std::min(args.to.value_or(duration), duration);
  // This also covers from == to.
  if (!(from < to)) {
    why = "the time window from " + std::to_string(from) + " s to " + std::to_string(to) +
          " s holds no part of the recording (" + std::to_string(duration) + " s)";
    return std::nullopt;
  }
  v.TimeStart = static_cast<float>(from);
  v.TimeEnd = static_cast<float>(to);

  // The screen image the chart is drawn on: `width` wide, the plot filling it as "On screen
  // width" does (PlotRight = client width - 22, image = PlotRight + 20).
  scene.imageWidth = args.width;
  // This gives A4 landscape proportions, 210:297, rounded down: 1600 gives 1131.
  scene.imageHeight = args.width * 210 / 297;
  // The client width is the image width + 2, because PlotRight = client - 22 and image = PlotRight
  // + 20.
  LayoutChart(scene.layout, args.width + 2, scene.imageHeight, scene.data, kGraphOnScreenWidth);
  // The samples are reduced using the default settings' units.
  if (!CalcDatMassiv(scene.data, scene.layout, DefaultSettings().units, boxes)) {
    why = boxes.text.empty() ? "its samples cannot be read" : boxes.text;
    return std::nullopt;
  }
  // Black on white, for paper and documents.
  scene.style.colorToggle = true;
  scene.style.gridToggle = false;
  scene.style.decimalSeparator = '.';
  return scene;
}

}  // namespace orv::tool
