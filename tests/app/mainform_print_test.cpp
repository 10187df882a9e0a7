// Printing the chart from the main window: through the print dialog of the Dialogs service onto
// a PDF printer, checked with poppler's pdfinfo and pdftotext.

#include <QApplication>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "analysis/tpreviewform.h"
#include "app/tmainform.h"
#include "gui_fixture.h"
#include "measure/datalog_fixture.h"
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

// What a user does in the modal window the next command opens, if it opens one.
void InModal(std::function<void(QWidget&)> act) {
  QTimer::singleShot(0, [act] {
    if (QWidget* modal = QApplication::activeModalWidget()) act(*modal);
  });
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
