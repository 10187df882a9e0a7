#pragma once
// The chart on paper and in the print preview: page margins in millimetres turned into device
// offsets, the scales that stretch the chart's image over the rest of the page, the page sketch
// of the page setup, and the print run on the printing service. A fit that would mirror the
// chart, squash it to nothing or divide by zero is refused with a message instead.

#include <optional>
#include <string_view>

#include "analysis/chartlayout.h"
#include "analysis/chartrender.h"
#include "analysis/recordeddata.h"
#include "base/printer.h"
#include "measure/datalogfile.h"

namespace orv {

inline constexpr double kInchPerMm = 0.0393700787;
// The preview's drawing area.
inline constexpr int kPreviewImageWidth = 750;
inline constexpr int kPreviewImageHeight = 470;
// The page setup's margin fields hold two digits.
inline constexpr int kMaxMarginMm = 99;
inline constexpr std::string_view kPrintJobTitle = "Halvo graph";

// Millimetres to device pixels: trunc(mm x dpi x 0.0393700787), the product of millimetres and
// resolution formed as an integer first.
double MarginOffset(int mm, int dpi);

// Offsets and scales of one output, as Draw takes them.
struct PageTransform {
  float ScaleX = 1.0f;
  float ScaleY = 1.0f;
  float OffsetX = 0.0f;
  float OffsetY = 0.0f;
};

struct PageFit {
  std::optional<PageTransform> transform;  // set when the chart fits
  UserMessage refusal;                     // when it does not

  explicit operator bool() const { return transform.has_value(); }
};

// What is fitted: the chart's image on the screen, PlotRight + 20 wide and as high as the main
// window's image (the scroll box), and the margins.
struct ChartPage {
  int plotRight = 0;
  int imageHeight = 0;
  int marginLeftMm = 0;
  int marginTopMm = 0;
};

// The printable page of the paper and orientation the user chose, as the printer reports it:
// resolution and size in device pixels.
struct PrinterPage {
  int dpiX = 0;
  int dpiY = 0;
  int width = 0;
  int height = 0;
};

// The page the preview shows when no printer is set up: A4 landscape at 600 dots per inch.
inline constexpr PrinterPage kDefaultPreviewPage = {600, 600, 7016, 4960};

// The preview's sheet: the printer's page scaled to fit the preview's image, at its top left,
// with the resolution the scaling gives.
struct PreviewSheet {
  int width = 0;
  int height = 0;
  double dpiX = 0.0;
  double dpiY = 0.0;
};
PreviewSheet PreviewSheetOf(const PrinterPage& page, int imageWidth = kPreviewImageWidth,
                            int imageHeight = kPreviewImageHeight);

// Printing: offsets from the margins at the printer's resolution; the chart stretched over the
// printable page right of and below the margins, which leave no room at the right and bottom.
PageFit PrintFit(const ChartPage& chart, int dpiX, int dpiY, int pageWidth, int pageHeight);
// The preview lays the chart out on its sheet exactly as printing does on the page: the same
// margins in millimetres, the chart stretched over the rest, so the preview is the printout
// in small. An empty page (no printer) is refused like printing refuses it.
PageFit PreviewFit(const ChartPage& chart, const PrinterPage& page,
                   int imageWidth = kPreviewImageWidth, int imageHeight = kPreviewImageHeight);

// The chart of the open recording as the main window shows it, for printing and the preview.
ChartPage PageOf(const ChartLayout& layout, int marginLeftMm, int marginTopMm);

// Prints the chart on one page: resolution and page from the printer, the fit, job title
// "Halvo graph", Draw with the printer target, end of the document. Nothing is printed when the
// fit is refused. Returns the message to show when the chart was not printed, none when it was.
std::optional<UserMessage> PrintChart(Printer& printer, const RecordedData& data,
                                      const ChartLayout& layout, const ChartStyle& style,
                                      int marginLeftMm, int marginTopMm);

// ---- Page setup ----

struct SketchRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const SketchRect&) const = default;
};

// The page sketch, one sketch pixel a millimetre: the chart picture inside the sheet, moved
// right and down by the margins. Margins are taken between 0 and kMaxMarginMm.
SketchRect PageSketch(const SketchRect& sheet, int marginLeftMm, int marginTopMm);

// A margin field's text: its number 0..99 (blanks around it allowed), none when the field is
// empty or holds no such number, which leaves the margin as it was.
std::optional<int> ParseMarginField(std::string_view text);

}  // namespace orv
