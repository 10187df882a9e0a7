// Printing the chart from the main window: through the print dialog of the Dialogs service onto
// a PDF printer, checked with poppler's pdfinfo and pdftotext.

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "analysis/printlayout.h"
#include "analysis/tpreviewform.h"
#include "app/tmainform.h"
#include "gui_fixture.h"
#include "measure/datalog_fixture.h"
#include "ui/imagecontrol_qt.h"
#include "ui/printer_qt.h"

namespace orv {
namespace {

// The standard output of a shell command.
std::string Output(const std::string& command) {
  std::string out;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    out.append(buffer.data(), n);
  ::pclose(pipe);
  return out;
}

// The value of one "Name:   value" line of pdfinfo's report.
std::string Field(const std::string& info, const std::string& name) {
  const std::string lines = "\n" + info;
  const std::size_t at = lines.find("\n" + name + ":");
  if (at == std::string::npos) return {};
  const std::size_t from = lines.find_first_not_of(' ', at + name.size() + 2);
  return lines.substr(from, lines.find('\n', from) - from);
}

class MainFormPrintTest : public test::ProgramFixture {
 protected:
  std::unique_ptr<TMainForm> form;
  std::filesystem::path pdf;
  std::unique_ptr<QPrinter> printer;
  std::unique_ptr<QtPrinter> service;

  MainFormPrintTest() {
    form = ShownMainForm();
    pdf = workDir.path() / "chart.pdf";
    UsePrinterFile(pdf);
  }

  void UsePrinterFile(const std::filesystem::path& file) {
    service.reset();
    printer = MakePdfPrinter(QString::fromStdString(file.string()), 600);
    service = std::make_unique<QtPrinter>(*printer);
  }

  void OpenRecording() {
    test::DatFixture f;
    f.sampleCount = 200;
    f.durationMs = 200 * 50;
    f.samples.clear();
    for (int i = 0; i < f.sampleCount; ++i) {
      f.samples.push_back(static_cast<std::uint16_t>(3200 + 40 * (i % 50)));
      f.samples.push_back(static_cast<std::uint16_t>(20 + i % 70));
    }
    f.graphSet.Select = {1, 1};
    f.graphSet.Axis = {1, 0};
    f.graphSet.Scale = {200.0f, 10.0f};
    f.graphSet.Displ = {1, 2};
    f.graphSet.Title = "Acceleration run";
    f.marginLeft = 20;
    f.marginTop = 10;
    const std::vector<std::uint8_t> bytes = f.Build();
    const std::filesystem::path path = workDir.path() / "run.dat";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    dialogs.openAnswers = {path};
    form->FileOpenMenuClick();
    ASSERT_TRUE(form->DataLoaded());
  }
};

TEST_F(MainFormPrintTest, PrintsTheChartOnOneLandscapePageOfThePdfPrinter) {
  OpenRecording();
  ASSERT_EQ(program->settings.marginLeftMm, 20);  // taken from the file
  dialogs.printAnswer = service.get();
  form->PrintGraph();
  EXPECT_EQ(dialogs.printDialogCalls, 1);
  EXPECT_TRUE(boxes.boxes.empty());
  ASSERT_TRUE(std::filesystem::exists(pdf));

  const std::string info = Output("pdfinfo '" + pdf.string() + "'");
  EXPECT_EQ(Field(info, "Pages"), "1") << info;
  EXPECT_EQ(Field(info, "Title"), "Halvo graph") << info;
  // A4 landscape: 297 x 210 mm, 842 x 595 points.
  double width = 0, height = 0;
  ASSERT_EQ(std::sscanf(Field(info, "Page size").c_str(), "%lf x %lf", &width, &height), 2) << info;
  EXPECT_NEAR(width, 842, 1);
  EXPECT_NEAR(height, 595, 1);

  const std::string text = Output("pdftotext -layout '" + pdf.string() + "' -");
  for (const char* expected : {"Recorded at: 05.03.2010", "''run.dat''", "Code No:", "1203",
                               "Seconds", "Acceleration run", "Engine speed", "Coolant"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
}

// What a user does in the modal window the next command opens, if it opens one.
void InModal(std::function<void(QWidget&)> act) {
  QTimer::singleShot(0, [act] {
    if (QWidget* modal = QApplication::activeModalWidget()) act(*modal);
  });
}

// The box of the black ink in `image`, within its first `width` x `height`
// pixels, as fractions of them: left, top, right, bottom.
std::array<double, 4> BlackBox(const QImage& image, int width, int height) {
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (qGray(image.pixel(x, y)) > 40) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return {static_cast<double>(left) / width, static_cast<double>(top) / height,
          static_cast<double>(right + 1) / width, static_cast<double>(bottom + 1) / height};
}

// What the preview shows is what lands on paper: for either orientation the printed page and the
// preview's sheet have the orientation the printer is set to, and the chart fills the page
// inside the file's margins (the layouts themselves are compared in printlayout_test).
TEST_F(MainFormPrintTest, ThePrintoutIsThePreviewInEitherOrientation) {
  if (Output("command -v pdftoppm").empty()) GTEST_SKIP() << "pdftoppm is not installed";
  OpenRecording();
  program->settings.colorToggle = true;
  for (const auto orientation : {QPageLayout::Landscape, QPageLayout::Portrait}) {
    SCOPED_TRACE(orientation == QPageLayout::Landscape ? "landscape" : "portrait");
    std::filesystem::remove(pdf);
    printer->setPageOrientation(orientation);
    dialogs.setUpPrinter = service.get();
    dialogs.printAnswer = service.get();

    QImage preview;
    InModal([&preview](QWidget& window) {
      auto* form = qobject_cast<TPreviewForm*>(&window);
      ASSERT_NE(form, nullptr);
      form->PreviewDraw();
      preview = test::Find<ImageControl>(&window, "Image1")->Bitmap();
      test::Find<QPushButton>(&window, "CloseBtn")->click();
    });
    form->PreviewClick();
    ASSERT_FALSE(preview.isNull());
    form->PrintGraph();
    ASSERT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(printer->pageLayout().orientation(), orientation);

    const std::string info = Output("pdfinfo '" + pdf.string() + "'");
    double width = 0, height = 0;
    ASSERT_EQ(std::sscanf(Field(info, "Page size").c_str(), "%lf x %lf", &width, &height), 2);
    EXPECT_EQ(width > height, orientation == QPageLayout::Landscape) << info;

    const std::filesystem::path png = workDir.path() / "page";
    Output("pdftoppm -r 60 -png -singlefile '" + pdf.string() + "' '" + png.string() + "'");
    QImage page(QString::fromStdString(png.string() + ".png"));
    ASSERT_FALSE(page.isNull());
    const PreviewSheet sheet = PreviewSheetOf(
        {service->DpiX(), service->DpiY(), service->PageWidth(), service->PageHeight()});
    EXPECT_EQ(sheet.width > sheet.height, orientation == QPageLayout::Landscape);
    // Black on white: the ink of the printed chart lies inside the page right of and below the
    // margins (20 mm left, 10 mm top), nothing cut off at the left.
    const std::array<double, 4> printed = BlackBox(page, page.width(), page.height());
    const double pageWidthMm = orientation == QPageLayout::Landscape ? 297 : 210;
    const double pageHeightMm = orientation == QPageLayout::Landscape ? 210 : 297;
    EXPECT_GE(printed[0], 20 / pageWidthMm - 0.005);
    EXPECT_GE(printed[1], 10 / pageHeightMm - 0.005);
    EXPECT_LE(printed[2], 1.0);
    EXPECT_GT(printed[2], 0.95);  // stretched to the right edge
    EXPECT_GT(printed[3], 0.9);   // and down to the bottom, not squeezed into a part of it
  }
}

TEST_F(MainFormPrintTest, OffersNoPrintDialogWithoutARecording) {
  dialogs.printAnswer = service.get();
  form->PrintGraph();
  EXPECT_EQ(dialogs.printDialogCalls, 0);
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(MainFormPrintTest, CancelledDialogPrintsNothing) {
  OpenRecording();
  dialogs.printAnswer = nullptr;
  form->PrintGraph();
  EXPECT_EQ(dialogs.printDialogCalls, 1);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(MainFormPrintTest, MarginsBeyondThePageAreRefusedAndNothingIsPrinted) {
  OpenRecording();
  program->settings.marginLeftMm = 99;
  program->settings.marginTopMm = 0;
  // A page narrower than the margin: 80 x 60 mm.
  printer->setPageSize(QPageSize(QSizeF(80, 60), QPageSize::Millimeter));
  dialogs.printAnswer = service.get();
  form->PrintGraph();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].body.find("leave no room"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(MainFormPrintTest, APrinterThatCannotStartIsReported) {
  OpenRecording();
  UsePrinterFile(workDir.path() / "no such folder" / "chart.pdf");
  dialogs.printAnswer = service.get();
  form->PrintGraph();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].body.find("could not start"), std::string::npos);
  EXPECT_EQ(boxes.boxes[0].style, MsgStyle::Error);
}

TEST_F(MainFormPrintTest, PageSetupChangesTheMarginsThatPrintingUses) {
  OpenRecording();
  InModal([](QWidget& dialog) {
    EXPECT_EQ(dialog.objectName(), "PageSetup");
    test::Find<QLineEdit>(&dialog, "MaskEdit1")->setText("33");
    test::Find<QPushButton>(&dialog, "BitBtn2")->click();  // Cancel keeps what was typed
  });
  form->FileParamMenuClick();
  EXPECT_EQ(program->settings.marginLeftMm, 33);
}

TEST_F(MainFormPrintTest, PreviewShowsTheChartAndOnlyWithARecording) {
  bool seen = false;
  InModal([&seen](QWidget&) { seen = true; });
  form->PreviewClick();  // nothing to show: no window
  QApplication::processEvents();
  EXPECT_FALSE(seen);

  OpenRecording();
  bool drawn = false;
  InModal([&drawn](QWidget& window) {
    auto* preview = qobject_cast<TPreviewForm*>(&window);
    ASSERT_NE(preview, nullptr);
    preview->PreviewDraw();
    drawn = preview->Drawn();
    test::Find<QPushButton>(&window, "CloseBtn")->click();
  });
  form->PreviewClick();
  EXPECT_TRUE(drawn);
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
}  // namespace orv
