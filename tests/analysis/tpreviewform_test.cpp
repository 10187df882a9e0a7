#include "analysis/tpreviewform.h"

#include <QLabel>
#include <QPushButton>

#include "analysis/printlayout.h"
#include "app/gui_fixture.h"
#include "base/printer.h"
#include "ui/imagecontrol_qt.h"

namespace orv {
namespace {

using test::Find;

// A one-channel chart on a 2000 x 800 image, black on white so that the margins show.
class TPreviewFormTest : public test::ProgramFixture {
 protected:
  RecordedData data;
  ChartLayout layout;
  ChartStyle style;

  TPreviewFormTest() {
    RecordedHeader& h = data.header;
    h.ChannelCount = 1;
    h.Channels[0].Name = "rpm";
    h.GraphSet.Select[0] = 1;
    h.GraphSet.Scale[0] = 100.0f;
    for (auto& column : data.view.DatMassiv)
      column.assign(kMaxPlotColumns, kNoValue);
    for (int j = 0; j < 1900; ++j)
      data.view.DatMassiv[0][static_cast<std::size_t>(j)] = 300.0f;
    data.view.TimeEnd = 100.0f;
    data.view.TickStep = 10.0;
    data.view.TickCount = 10.0f;
    LayoutChart(layout, 2002, 800, data, kGraphOnScreenWidth);
    data.view.TickPx = static_cast<float>(layout.Columns()) / 10.0f;
    style.colorToggle = false;  // white on black: the drawn area is black
  }

  // The leftmost column of the preview's image with a black pixel in row y.
  static int FirstBlack(const QImage& image, int y) {
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFFu) == 0) return x;
    return -1;
  }
};

TEST_F(TPreviewFormTest, DrawsTheChartOnTheSheetWithItsRingsAndCaptions) {
  TPreviewForm form(*program, data, layout, style);
  form.PreviewDraw();
  EXPECT_TRUE(form.Drawn());
  EXPECT_EQ(form.windowTitle(), "Preview");
  EXPECT_EQ(Find<QPushButton>(&form, "CloseBtn")->text(), "&Close");
  auto* image = Find<ImageControl>(&form, "Image1");
  EXPECT_EQ(image->geometry(), QRect(40, 8, 750, 470));
  // The background covers the image from its left edge (inside its one-pixel white outline).
  EXPECT_LE(FirstBlack(image->Bitmap(), 235), 1);
  for (const char* ring : {"Image2", "Image3", "Image4", "Image5", "Image6"}) {
    auto* label = Find<QLabel>(&form, ring);
    EXPECT_EQ(label->size(), QSize(41, 87));
    EXPECT_FALSE(label->pixmap().isNull()) << ring;
  }
  EXPECT_EQ(Find<QLabel>(&form, "Image6")->y(), 368);
}

TEST_F(TPreviewFormTest, TheMarginShiftsTheChartWhichStillEndsAtTheSheetsEdge) {
  // Black on white: the plot's curve is what shows where the chart lies.
  style.colorToggle = true;
  program->settings.marginLeftMm = 0;
  TPreviewForm plain(*program, data, layout, style);
  plain.PreviewDraw();
  program->settings.marginLeftMm = 20;
  TPreviewForm shifted(*program, data, layout, style);
  shifted.PreviewDraw();
  const QImage a = Find<ImageControl>(&plain, "Image1")->Bitmap();
  const QImage b = Find<ImageControl>(&shifted, "Image1")->Bitmap();
  // The default sheet is A4 landscape, 665 x 470: 20 mm are 44 of its pixels.
  const PreviewSheet sheet = PreviewSheetOf(kDefaultPreviewPage);
  ASSERT_EQ(sheet.width, 665);
  const int baseline = static_cast<int>(layout.Baseline * (470.0f / 800.0f));
  const int startA = FirstBlack(a, baseline);
  const int startB = FirstBlack(b, baseline);
  ASSERT_GE(startA, 0);
  EXPECT_EQ(startB - startA, 44);
}

// A printer set up for A4 portrait at 300 dpi.
class PortraitPrinter final : public Printer {
 public:
  int DpiX() override { return 300; }
  int DpiY() override { return 300; }
  int PageWidth() override { return 2480; }
  int PageHeight() override { return 3508; }
  Canvas* BeginDoc(std::string_view) override { return nullptr; }
  bool EndDoc() override { return false; }
};

TEST_F(TPreviewFormTest, ShowsTheSheetInThePrintersOrientation) {
  PortraitPrinter printer;
  dialogs.setUpPrinter = &printer;
  TPreviewForm form(*program, data, layout, style);
  form.PreviewDraw();
  dialogs.setUpPrinter = nullptr;
  ASSERT_TRUE(form.Drawn());
  const QImage image = Find<ImageControl>(&form, "Image1")->Bitmap();
  // A portrait sheet 332 pixels wide: the chart (black background) inside it, grey beside it.
  const PreviewSheet sheet = PreviewSheetOf({300, 300, 2480, 3508});
  EXPECT_EQ(sheet.height, 470);
  EXPECT_EQ(sheet.width, 332);
  EXPECT_EQ(image.pixel(sheet.width / 2, 235) & 0xFFFFFFu, 0u);
  EXPECT_EQ(image.pixel(sheet.width + 10, 235) & 0xFFFFFFu, 0xC0C0C0u);
  // The chart reaches the sheet's right edge but for the chart's own two-pixel outline.
  EXPECT_EQ(image.pixel(sheet.width - 3, 235) & 0xFFFFFFu, 0u);
}

TEST_F(TPreviewFormTest, AChartWithoutHeightIsRefusedOnce) {
  layout.BoxHeight = 0;
  TPreviewForm form(*program, data, layout, style);
  form.PreviewDraw();
  form.PreviewDraw();  // activated again after the box closed
  EXPECT_FALSE(form.Drawn());
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].body.find("no size"), std::string::npos);
  EXPECT_EQ(boxes.boxes[0].caption, "Preview");
}

}  // namespace
}  // namespace orv
