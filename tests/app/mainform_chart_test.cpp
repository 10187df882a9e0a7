// The main window's commands on a recording: open, draw, toggles, rename, text export.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <fstream>

#include "app/tmainform.h"
#include "base/atomicfile.h"
#include "gui_fixture.h"
#include "measure/datalog_fixture.h"

namespace orv {
namespace {

using test::Find;

// Windows for these tests start from the shared fixture, and recordings of any file version are
// built here.
class MainFormChartTest : public test::ProgramFixture {
 protected:
  std::unique_ptr<TMainForm> Open() { return ShownMainForm(); }

  // Sample i holds 3200 + 40 * (i % 50) on channel one and 20 + i % 70 on channel two. Both
  // channels are selected, with their own scale, display and colour.
  static test::DatFixture Recording(int version, int samples) {
    test::DatFixture f;
    f.version = version;
    f.sampleCount = samples;
    f.durationMs = static_cast<std::uint32_t>(samples * 50);
    f.samples.clear();
    for (int i = 0; i < samples; ++i) {
      f.samples.push_back(static_cast<std::uint16_t>(3200 + 40 * (i % 50)));
      f.samples.push_back(static_cast<std::uint16_t>(20 + i % 70));
    }
    f.graphSet.Select = {1, 1};
    f.graphSet.Axis = {1, 0};
    f.graphSet.Scale = {200.0f, 10.0f};
    f.graphSet.Displ = {1, 2};
    f.graphSet.Color = {0x0000FF, 0x00FF00};
    return f;
  }

  // Pixels of the bitmap that are neither the background nor white.
  static int Inked(const QImage& image, QRgb background) {
    // Only every third row and column is sampled, and only columns below 1200, so the count is a
    // rough measure of how much was drawn.
    int n = 0;
    for (int y = 0; y < image.height(); y += 3)
      for (int x = 0; x < 1200; x += 3) {
        // Setting the alpha byte makes the comparison ignore transparency: a pixel that differs
        // only in alpha counts as background or white.
        const QRgb p = image.pixel(x, y) | 0xFF000000u;
        if (p != (background | 0xFF000000u) && p != 0xFFFFFFFFu) ++n;
      }
    return n;
  }

  // Captures the widget named "Image1" as an image; the test fails if there is no such widget.
  static QImage Bitmap(TMainForm& form) {
    auto* image = Find<QWidget>(&form, "Image1");
    return image->grab().toImage();
  }
};

TEST_F(MainFormChartTest, EveryFileVersionOpensAndDraws) {
  // Each file version opens in a fresh window, with a file of its own built for that version.
  for (int version : {10, 11, 12, 13, 14}) {
    SCOPED_TRACE(version);
    auto form = Open();
    const auto path =
        WriteWorkFile("v" + std::to_string(version) + ".dat", Recording(version, 400).Build());
    dialogs.openAnswers = {path};
    form->FileOpenMenuClick();
    ASSERT_TRUE(form->DataLoaded());
    EXPECT_EQ(form->windowTitle().toStdString(), "VNA-ORV - " + path.string());
    EXPECT_EQ(form->recorded().fileTitle, path.filename().string());
    EXPECT_TRUE(Find<QAction>(form.get(), "FileTxtMakeMenu")->isEnabled());
    EXPECT_TRUE(Find<QToolButton>(form.get(), "CursorButton")->isEnabled());
    EXPECT_FALSE(Find<QLabel>(form.get(), "Image2")->isVisible());
    // The first raw value of channel one, 3200, must be shown as 800.
    EXPECT_EQ(form->recorded().view.DatMassiv[0][0], 800.0f);
  }
}

// Without a file, changing the graph type moves the box and the menu check only. The stored
// graphMode changes only once a recording is open.
TEST_F(MainFormChartTest, GraphTypeIsStoredOnlyWithAFileOpen) {
  auto form = Open();
  auto* box = Find<QComboBox>(form.get(), "GraphTypeBox");
  form->GraphType2MenuClick();
  EXPECT_EQ(box->currentIndex(), 1);
  EXPECT_TRUE(Find<QAction>(form.get(), "GraphType2Menu")->isChecked());
  EXPECT_EQ(program->settings.graphMode, 0);

  dialogs.openAnswers = {WriteWorkFile("g.dat", Recording(14, 100).Build())};
  form->FileOpenMenuClick();
  ASSERT_TRUE(form->DataLoaded());
  form->GraphType2MenuClick();
  EXPECT_EQ(program->settings.graphMode, 1);
  form->GraphType1MenuClick();
  EXPECT_EQ(program->settings.graphMode, 0);
}

TEST_F(MainFormChartTest, OpeningTakesTheFilesMarginsAndPlotFitsTheWindowInScreenMode) {
  auto form = Open();
  test::DatFixture f = Recording(14, 100);
  f.marginLeft = 21;
  f.marginTop = 17;
  dialogs.openAnswers = {WriteWorkFile("m.dat", f.Build())};
  form->FileOpenMenuClick();
  // Opening copies the margins stored in the file into the settings.
  EXPECT_EQ(program->settings.marginLeftMm, 21);
  EXPECT_EQ(program->settings.marginTopMm, 17);
  const int client = form->chart().BoxClientWidth;
  // Extended mode: twice the visible width.
  EXPECT_EQ(form->chart().PlotRight, 2 * client);
  form->GraphType2MenuClick();
  EXPECT_EQ(program->settings.graphMode, 1);
  // In screen mode, the plot ends 22 pixels short of the box's client width.
  EXPECT_EQ(form->chart().PlotRight, form->chart().BoxClientWidth - 22);
}

// A file of 600 'A' bytes is refused with one box. The recording loaded before, its file name and
// the window title all stay as they were.
TEST_F(MainFormChartTest, RefusedFileLeavesTheOpenRecordingAlone) {
  auto form = Open();
  const auto good = WriteWorkFile("good.dat", Recording(14, 100).Build());
  dialogs.openAnswers = {good};
  form->FileOpenMenuClick();
  const QString caption = form->windowTitle();

  std::vector<std::uint8_t> junk(600, 0x41);
  dialogs.openAnswers = {WriteWorkFile("junk.dat", junk)};
  form->FileOpenMenuClick();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].body, "This is not a file of data!");
  EXPECT_EQ(form->recorded().header.FileName, good);
  EXPECT_EQ(form->windowTitle(), caption);
}

// A recording cut short: No keeps the open recording; Yes opens the whole samples, which are
// drawn, exported and renamed like any recording's, and the file itself is never written.
TEST_F(MainFormChartTest, ACutFileOpensWithItsWholeSamplesOnceTheUserAgrees) {
  auto form = Open();
  const auto good = WriteWorkFile("good.dat", Recording(14, 100).Build());
  dialogs.openAnswers = {good};
  form->FileOpenMenuClick();
  std::vector<std::uint8_t> bytes = Recording(14, 300).Build();
  // Each sample is two 16-bit values, four bytes. Removing 403 bytes from the 1200 sample bytes
  // leaves 797, which is 199 whole samples and one loose byte.
  bytes.resize(bytes.size() - 4 * 100 - 3);  // 199 whole samples of 300
  const auto cut = WriteWorkFile("cut.dat", bytes);

  // Answering No to the question keeps the good recording and shows no error box.
  boxes.answers = {false};
  dialogs.openAnswers = {cut};
  form->FileOpenMenuClick();
  ASSERT_EQ(boxes.questions.size(), 1u);
  EXPECT_NE(boxes.questions[0].body.find("promises 300 samples, 199 of them are whole"),
            std::string::npos);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(form->recorded().header.FileName, good);

  boxes.answers = {true};
  dialogs.openAnswers = {cut};
  form->FileOpenMenuClick();
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(form->recorded().header.FileName, cut);
  EXPECT_EQ(form->recorded().header.SampleCount, 199);
  // The end time follows the whole samples only: 199 samples at 0.05 s each.
  EXPECT_FLOAT_EQ(form->recorded().view.TimeEnd, 199 * 0.05f);
  EXPECT_EQ(form->recorded().view.DatMassiv[0][0], 800.0f);

  form->FileTxtMakeMenuClick();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].caption, "Saving");
  const auto txt = workDir.path() / "cut.txt";
  const auto text = ReadFileHead(txt, 1 << 20).value_or(std::vector<std::uint8_t>{});
  // The export holds 16 lines besides one line per whole sample.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 16 + 199);

  const auto moved = workDir.path() / "kept.dat";
  dialogs.saveAnswers = {moved};
  form->FileRenameMenuClick();
  EXPECT_EQ(form->recorded().header.FileName, moved);
  // The moved file holds the cut bytes unchanged, so renaming only moved the file and never
  // rewrote it.
  EXPECT_EQ(ReadFileHead(moved, 1 << 20).value_or(std::vector<std::uint8_t>{}), bytes);
}

// The colour toggle must change the background at pixel (5, 5) and still leave plenty of ink on
// the light background. The grid toggle must change the bitmap again.
TEST_F(MainFormChartTest, GridAndColourTogglesRedrawTheChart) {
  auto form = Open();
  dialogs.openAnswers = {WriteWorkFile("t.dat", Recording(14, 300).Build())};
  form->FileOpenMenuClick();
  const QImage dark = Bitmap(*form);
  form->ChangeColorClick();
  const QImage light = Bitmap(*form);
  EXPECT_NE(dark.pixel(5, 5), light.pixel(5, 5));
  EXPECT_GT(Inked(light, qRgb(255, 255, 255)), 50);
  form->SetkaClick();
  EXPECT_NE(Bitmap(*form), light);
}

TEST_F(MainFormChartTest, RenameMovesTheFileAndAFailedMoveKeepsTheOldName) {
  auto form = Open();
  const auto path = WriteWorkFile("r.dat", Recording(14, 50).Build());
  dialogs.openAnswers = {path};
  form->FileOpenMenuClick();

  const auto moved = workDir.path() / "renamed.dat";
  dialogs.saveAnswers = {moved};
  form->FileRenameMenuClick();
  EXPECT_TRUE(std::filesystem::exists(moved));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(form->recorded().header.FileName, moved);
  EXPECT_EQ(form->windowTitle().toStdString(), "VNA-ORV - " + moved.string());
  // The chart's header keeps the name the file was opened with.
  EXPECT_EQ(form->recorded().fileTitle, "r.dat");

  // The dialog does not offer to replace a file the move would then refuse.
  ASSERT_FALSE(dialogs.asked.empty());
  // The save dialog is asked without overwrite confirmation. A name that is already taken is then
  // refused by the move itself, with a box naming it, and both files stay untouched.
  EXPECT_FALSE(dialogs.asked.back().confirmOverwrite);
  const auto taken = WriteWorkFile("taken.dat", {1, 2, 3});
  dialogs.saveAnswers = {taken};
  form->FileRenameMenuClick();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].body.find(taken.string()), std::string::npos);
  EXPECT_EQ(form->recorded().header.FileName, moved);
  EXPECT_EQ(std::filesystem::file_size(taken), 3u);
  EXPECT_TRUE(std::filesystem::exists(moved));
}

TEST_F(MainFormChartTest, TextExportWritesNextToTheFileAndSaysSo) {
  auto form = Open();
  const auto path = WriteWorkFile("x.dat", Recording(14, 20).Build());
  dialogs.openAnswers = {path};
  form->FileOpenMenuClick();
  form->FileTxtMakeMenuClick();
  const auto txt = workDir.path() / "x.txt";
  EXPECT_TRUE(std::filesystem::exists(txt));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  // The export is written next to the recording under the same name with .txt. Its box quotes the
  // path between backticks, followed by the message text.
  EXPECT_EQ(boxes.boxes[0].body, "`" + txt.string() + "`Created successfully.");
  EXPECT_EQ(boxes.boxes[0].caption, "Saving");
}

TEST_F(MainFormChartTest, ADroppedDataFileOpensAsTheOpenCommandOpensIt) {
  auto form = Open();
  const auto path = WriteWorkFile("dropped.dat", Recording(14, 100).Build());
  // Sends a drag-enter and, only if that is accepted, a drop at the same point. The result tells
  // whether the drag was accepted.
  auto dropped = [&](const std::vector<std::filesystem::path>& files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const auto& f : files)
      urls << QUrl::fromLocalFile(QString::fromStdString(f.string()));
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &drop);
    return true;
  };

  // A drag of only a .txt file is refused. A mix that includes a .dat file is accepted and opens
  // it without asking any dialog.
  EXPECT_FALSE(dropped({workDir.path() / "notes.txt"}));
  EXPECT_FALSE(form->DataLoaded());
  ASSERT_TRUE(dropped({workDir.path() / "notes.txt", path}));
  ASSERT_TRUE(form->DataLoaded());
  EXPECT_EQ(form->recorded().header.FileName, path);
  EXPECT_TRUE(dialogs.asked.empty());

  // A file that is not a recording is refused with the open command's message.
  std::vector<std::uint8_t> junk(600, 0x41);
  // A dropped file that is not a recording is refused with the open command's message, and the
  // loaded recording stays.
  ASSERT_TRUE(dropped({WriteWorkFile("junk.dat", junk)}));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].body, "This is not a file of data!");
  EXPECT_EQ(form->recorded().header.FileName, path);
}

}  // namespace
}  // namespace orv
