/*
 * Checks how a chart of fixed on-screen size is placed on a printer page and on the preview's
 * sheet: PrintFit and PreviewFit turn margins in millimetres and the page's resolution into
 * offsets and scales, and refuse layouts and pages that leave no room. PrintChart is driven
 * through a recording printer to show that a refused fit starts no document, that a good one
 * starts and ends exactly one titled document, and that a start or finish failure is reported.
 * Smaller checks cover the whole-pixel margin offset, the dialog's page sketch and the reading of
 * a margin field.
 */
#include "analysis/printlayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "recording_canvas.h"

namespace orv {
namespace {

using test::RecordingCanvas;
using Op = RecordingCanvas::Op;

// The chart's image on the screen in these tests: 2000 x 800 (PlotRight 1980).
constexpr int kPlotRight = 1980;
constexpr int kImageHeight = 800;

// Inputs, then the expected transform, for one PrintFit case.
struct FitCase {
  const char* name;
  int marginLeft, marginTop, dpiX, dpiY, pageWidth, pageHeight;
  float offsetX, offsetY, scaleX, scaleY;
};

TEST(PrintFitTest, OffsetsAndScalesStretchTheChartOverThePageInsideTheMargins) {
  // With no margins, 6000 / 2000 gives scale 3 and 4000 / 800 gives 5; a 20 mm margin at 600 dpi
  // is 472 pixels and 10 mm at 300 dpi is 118, and the scale spreads the chart over what is left
  // of the page.
  const FitCase cases[] = {
      {"no margins fill the page", 0, 0, 600, 600, 6000, 4000, 0, 0, 3.0f, 5.0f},
      {"20 mm left at 600 dpi", 20, 0, 600, 600, 6000, 4000, 472, 0, (6000 - 472) / 2000.0f, 5.0f},
      {"10 mm top at 300 dpi", 0, 10, 300, 300, 3000, 2000, 0, 118, 1.5f, (2000 - 118) / 800.0f},
      {"both margins, unequal resolutions", 15, 25, 1200, 600, 12000, 4800, 708, 590,
       (12000 - 708) / 2000.0f, (4800 - 590) / 800.0f},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The chart's plot right, height and left and top margins in millimetres, then the resolution
    // in dots per inch and the page size in device pixels.
    const PageFit fit = PrintFit({kPlotRight, kImageHeight, c.marginLeft, c.marginTop}, c.dpiX,
                                 c.dpiY, c.pageWidth, c.pageHeight);
    ASSERT_TRUE(fit);
    EXPECT_FLOAT_EQ(fit.transform->OffsetX, c.offsetX);
    EXPECT_FLOAT_EQ(fit.transform->OffsetY, c.offsetY);
    EXPECT_FLOAT_EQ(fit.transform->ScaleX, c.scaleX);
    EXPECT_FLOAT_EQ(fit.transform->ScaleY, c.scaleY);
  }
}

// Where the chart lies on a sheet, in fractions of the sheet: left, top, right, bottom.
struct SheetShare {
  double left, top, right, bottom;
};

// kPlotRight + 20 is the image's width, 2000; right and bottom are the offset plus the scaled
// size, each taken as a fraction of the sheet.
SheetShare ShareOf(const PageTransform& t, double width, double height) {
  return {t.OffsetX / width, t.OffsetY / height, (t.OffsetX + t.ScaleX * (kPlotRight + 20)) / width,
          (t.OffsetY + t.ScaleY * kImageHeight) / height};
}

// The preview is the printout in small: for A4 and Letter, landscape and portrait, with and
// without margins, the chart covers the same part of the preview's sheet as of the page.
TEST(PreviewFitTest, LaysTheChartOutOnTheSheetAsPrintingDoesOnThePage) {
  struct Paper {
    const char* name;
    PrinterPage page;
  };
  const Paper papers[] = {
      {"A4 landscape 600 dpi", {600, 600, 7016, 4960}},
      {"A4 portrait 600 dpi", {600, 600, 4960, 7016}},
      {"Letter landscape 1200 dpi", {1200, 1200, 13200, 10200}},
      {"Letter portrait 300 x 600 dpi", {300, 600, 2550, 6600}},
  };
  const int margins[][2] = {{0, 0}, {20, 0}, {0, 15}, {25, 40}};
  for (const Paper& paper : papers) {
    // The sheet is the page scaled down to fit the preview image.
    const PreviewSheet sheet = PreviewSheetOf(paper.page);
    // The sheet keeps the page's proportions and fills the image in one direction.
    EXPECT_NEAR(static_cast<double>(sheet.width) / sheet.height,
                static_cast<double>(paper.page.width) / paper.page.height, 0.01)
        << paper.name;
    EXPECT_TRUE(sheet.width == kPreviewImageWidth || sheet.height == kPreviewImageHeight)
        << paper.name;
    for (const auto& m : margins) {
      SCOPED_TRACE(std::string(paper.name) + ", margins " + std::to_string(m[0]) + "/" +
                   std::to_string(m[1]));
      const ChartPage chart{kPlotRight, kImageHeight, m[0], m[1]};
      const PageFit printed =
          PrintFit(chart, paper.page.dpiX, paper.page.dpiY, paper.page.width, paper.page.height);
      const PageFit previewed = PreviewFit(chart, paper.page);
      ASSERT_TRUE(printed);
      ASSERT_TRUE(previewed);
      const SheetShare p = ShareOf(*printed.transform, paper.page.width, paper.page.height);
      const SheetShare v = ShareOf(*previewed.transform, sheet.width, sheet.height);
      // Equal to a preview pixel: the margins are whole pixels on either sheet.
      const double px = 1.5 / sheet.width, py = 1.5 / sheet.height;
      EXPECT_NEAR(v.left, p.left, px);
      EXPECT_NEAR(v.top, p.top, py);
      EXPECT_NEAR(v.right, p.right, px);
      EXPECT_NEAR(v.bottom, p.bottom, py);
      // Nothing is cut: the chart ends at the sheet's right and bottom edges.
      EXPECT_NEAR(v.right, 1.0, 1e-6);
      EXPECT_NEAR(v.bottom, 1.0, 1e-6);
      EXPECT_NEAR(p.right, 1.0, 1e-6);
      EXPECT_NEAR(p.bottom, 1.0, 1e-6);
    }
  }
}

TEST(MarginOffsetTest, FormsTheProductAsAnIntegerAndTruncates) {
  // 20 * 600 / 25.4 = 472.44, which truncates to 472; 20 * 75 / 25.4 = 59.06 gives 59.
  EXPECT_EQ(MarginOffset(20, 600), 472.0);
  EXPECT_EQ(MarginOffset(20, 75), 59.0);
  EXPECT_EQ(MarginOffset(1, 25), 0.0);  // 0.98 pixels
  // No overflow for a margin a damaged data file may carry.
  EXPECT_GT(MarginOffset(INT_MAX, 1200), 1e11);
}

struct RefusedCase {
  const char* name;
  ChartPage chart;
  int dpi, pageWidth, pageHeight;
  const char* says;
};

TEST(PrintFitTest, RefusesWhatWouldMirrorSquashOrDivideByZero) {
  // A page 472 pixels wide is exactly the 20 mm margin at 600 dpi, leaving no width. A plot right
  // of -20 gives an image 0 wide and -500 gives -480. Each case names the phrase its refusal must
  // contain.
  const RefusedCase cases[] = {
      {"left margin as wide as the page",
       {kPlotRight, kImageHeight, 20, 0},
       600,
       472,
       4000,
       "margins (left 20 mm, top 0 mm)"},
      {"left margin beyond the page",
       {kPlotRight, kImageHeight, 99, 0},
       600,
       2000,
       4000,
       "leave no room"},
      {"top margin beyond the page",
       {kPlotRight, kImageHeight, 0, 90},
       600,
       6000,
       2000,
       "leave no room"},
      {"negative margin from a file",
       {kPlotRight, kImageHeight, -5, 0},
       600,
       6000,
       4000,
       "leave no room"},
      {"margin too large for any number",
       {kPlotRight, kImageHeight, INT_MAX, 0},
       1200,
       6000,
       4000,
       "leave no room"},
      {"layout of zero height", {kPlotRight, 0, 0, 0}, 600, 6000, 4000, "no size to print"},
      {"layout of zero width", {-20, kImageHeight, 0, 0}, 600, 6000, 4000, "no size to print"},
      {"layout of negative width", {-500, kImageHeight, 0, 0}, 600, 6000, 4000, "no size to print"},
      {"printer without resolution",
       {kPlotRight, kImageHeight, 0, 0},
       0,
       6000,
       4000,
       "no printable page"},
      {"printer without a page", {kPlotRight, kImageHeight, 0, 0}, 600, 0, 0, "no printable page"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The same resolution is used on both axes; every refusal is captioned Print.
    const PageFit fit = PrintFit(c.chart, c.dpi, c.dpi, c.pageWidth, c.pageHeight);
    EXPECT_FALSE(fit);
    EXPECT_NE(fit.refusal.body.find(c.says), std::string::npos) << fit.refusal.body;
    EXPECT_EQ(fit.refusal.caption, "Print");
  }
}

TEST(PreviewFitTest, RefusesAChartWithoutSizeMarginsBeyondThePageAndNoPage) {
  // The same refusals as printing, with the Preview caption; PrinterPage{} carries no resolution
  // and no page.
  EXPECT_FALSE(PreviewFit({kPlotRight, 0, 0, 0}, kDefaultPreviewPage));
  EXPECT_FALSE(PreviewFit({-20, kImageHeight, 0, 0}, kDefaultPreviewPage));
  // 300 mm on a 297 mm page.
  const PageFit far = PreviewFit({kPlotRight, kImageHeight, 300, 0}, kDefaultPreviewPage);
  EXPECT_FALSE(far);
  EXPECT_EQ(far.refusal.caption, "Preview");
  EXPECT_FALSE(PreviewFit({kPlotRight, kImageHeight, 0, 0}, PrinterPage{}));
}

// A printer with a page of 6000 x 4000 at 600 dpi that records the job.
class RecordingPrinter final : public Printer {
 public:
  // A fixed 600 dpi and a height of 4000; the width can be changed, so a test can force a fit that
  // is refused.
  int DpiX() override { return 600; }
  int DpiY() override { return 600; }
  int PageWidth() override { return pageWidth; }
  int PageHeight() override { return 4000; }
  // Records each title even when the start fails; with starts false it hands back no canvas.
  Canvas* BeginDoc(std::string_view title) override {
    titles.emplace_back(title);
    return starts ? &canvas : nullptr;
  }
  // Counts every call, so a test can tell whether the job was ended.
  bool EndDoc() override {
    ++ended;
    return finishes;
  }
  int pageWidth = 6000;
  RecordingCanvas canvas;
  std::vector<std::string> titles;
  int ended = 0;
  bool starts = true;
  bool finishes = true;
};

class PrintChartTest : public ::testing::Test {
 protected:
  RecordedData data;
  ChartLayout layout;
  ChartStyle style;
  RecordingPrinter printer;

  // One channel, selected, with a single value in its first column; width 2002 gives a PlotRight
  // of 1980, which the first print test checks.
  PrintChartTest() {
    RecordedHeader& h = data.header;
    h.ChannelCount = 1;
    h.Channels[0].Name = "rpm";
    h.GraphSet.Select[0] = 1;
    h.GraphSet.Scale[0] = 100.0f;
    h.GraphSet.Title = "Run";
    // Every channel's column array is filled with kNoValue, so nothing else is drawn.
    for (auto& column : data.view.DatMassiv)
      column.assign(kMaxPlotColumns, kNoValue);
    data.view.DatMassiv[0][0] = 250.0f;
    data.view.TimeEnd = 100.0f;
    data.view.TickStep = 10.0;
    data.view.TickCount = 10.0f;
    LayoutChart(layout, 2002, kImageHeight, data, kGraphOnScreenWidth);
    // One tick every tenth of the columns, matching the ten ticks above.
    data.view.TickPx = static_cast<float>(layout.Columns()) / 10.0f;
  }
};

TEST_F(PrintChartTest, PrintsOnePageTitledHalvoGraphInsideTheMargins) {
  ASSERT_EQ(layout.PlotRight, kPlotRight);
  // nullopt means the page printed, here with a 20 mm left and a 10 mm top margin.
  EXPECT_EQ(PrintChart(printer, data, layout, style, 20, 10), std::nullopt);
  EXPECT_EQ(printer.titles, std::vector<std::string>{"Halvo graph"});
  EXPECT_EQ(printer.ended, 1);
  // The background reaches the page's right and bottom edges (less a float's rounding): no
  // margin there.
  const auto rects = printer.canvas.Of(Op::Rectangle);
  ASSERT_FALSE(rects.empty());
  EXPECT_NEAR(rects[0].x2, 6000, 1);
  EXPECT_NEAR(rects[0].y2, 4000, 1);
  // The header starts 5 device pixels right of the 20 mm margin, 2 scaled pixels below 10 mm.
  const auto texts = printer.canvas.Of(Op::Text);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0].x1, 472 + 5);
  // 10 mm at 600 dpi is 236 pixels, and the vertical scale is (4000 - 236) / 800, about 4.705, so
  // two scaled pixels put the text at 245.
  EXPECT_EQ(texts[0].y1, static_cast<int>(2 * ((4000.0f - 236) / kImageHeight) + 236));
  // Tick labels keep the printer's 6 points.
  const auto* seconds = printer.canvas.FindText("Seconds");
  ASSERT_NE(seconds, nullptr);
  EXPECT_EQ(seconds->font.pointSize, 6);
  ASSERT_NE(printer.canvas.FindText("Run"), nullptr);
}

TEST_F(PrintChartTest, RefusedFitPrintsNothing) {
  // Less than the 99 mm margin, so the fit is refused.
  printer.pageWidth = 2000;  // 84 mm
  const auto failed = PrintChart(printer, data, layout, style, 99, 0);
  ASSERT_TRUE(failed.has_value());
  EXPECT_NE(failed->body.find("leave no room"), std::string::npos);
  // The refusal comes before BeginDoc, so no title is recorded and EndDoc is never called.
  EXPECT_TRUE(printer.titles.empty());
  EXPECT_EQ(printer.ended, 0);
}

TEST_F(PrintChartTest, APrinterThatCannotStartOrFinishIsReported) {
  printer.starts = false;
  auto failed = PrintChart(printer, data, layout, style, 0, 0);
  ASSERT_TRUE(failed.has_value());
  EXPECT_NE(failed->body.find("could not start"), std::string::npos);
  // A start failure is an error, and since no document was begun, EndDoc is not called.
  EXPECT_EQ(failed->style, MsgStyle::Error);
  EXPECT_EQ(printer.ended, 0);

  printer.starts = true;
  printer.finishes = false;
  // This time BeginDoc hands back a canvas, but EndDoc answers false.
  failed = PrintChart(printer, data, layout, style, 0, 0);
  ASSERT_TRUE(failed.has_value());
  EXPECT_NE(failed->body.find("could not finish"), std::string::npos);
}

TEST(PageSketchTest, OneSketchPixelAMillimetre) {
  // Margins of 20/10 move the sketch from 160,10,255,165 to 180,20,235,155. Margins of -7/150 are
  // held to 0 and 99 and give 160,109,255,66.
  const SketchRect sheet{160, 10, 256, 166};
  struct Case {
    int left, top;
    SketchRect expected;
  } cases[] = {
      {0, 0, {160, 10, 255, 165}},
      {20, 10, {180, 20, 235, 155}},
      {99, 99, {259, 109, 156, 66}},
      {-7, 150, {160, 109, 255, 66}},  // a file's margins are kept inside the field's range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + "/" + std::to_string(c.top));
    EXPECT_EQ(PageSketch(sheet, c.left, c.top), c.expected);
  }
}

TEST(ParseMarginFieldTest, TakesUpToTwoDigitsAndIgnoresTheRest) {
  // Only one or two digits, with blanks around them, are taken; an empty or blank text, three
  // digits, a sign or a trailing letter gives nothing.
  const struct {
    const char* text;
    std::optional<int> value;
  } cases[] = {
      {"0", 0},
      {"20", 20},
      {"99", 99},
      {" 7", 7},
      {"7 ", 7},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"100", std::nullopt},
      {"-1", std::nullopt},
      {"1a", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseMarginField(c.text), c.value);
  }
}

}  // namespace
}  // namespace orv
