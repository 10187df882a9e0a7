// Files a later start of the program hands to the main window.

#include <QApplication>
#include <QDialog>
#include <fstream>

#include "app/handover.h"
#include "app/tmainform.h"
#include "gui_fixture.h"
#include "measure/datalog_fixture.h"

namespace orv {
namespace {

// Stands in for the socket: the test hands files over itself.
class FakeInbox final : public HandoverInbox {
 public:
  void SetReceiver(Receiver r) override { receiver = std::move(r); }
  Receiver receiver;
};

class MainFormHandoverTest : public test::ProgramFixture {
 protected:
  MainFormHandoverTest() { program->handovers = &inbox; }

  static std::vector<std::uint8_t> Recording() {
    test::DatFixture f;
    f.version = 14;
    f.sampleCount = 100;
    f.durationMs = 5000;
    f.samples.assign(200, 100);
    f.graphSet.Select = {1, 1};
    f.graphSet.Axis = {1, 0};
    f.graphSet.Scale = {200.0f, 10.0f};
    f.graphSet.Displ = {1, 2};
    f.graphSet.Color = {0x0000FF, 0x00FF00};
    return f.Build();
  }

  struct Outcome {
    bool loaded;
    std::filesystem::path file;
    QString title;
    std::vector<std::string> boxes;
    std::vector<std::string> questions;
  };
  Outcome Seen(const TMainForm& form) {
    Outcome o{form.DataLoaded(), form.recorded().header.FileName, form.windowTitle(), {}, {}};
    for (const auto& b : boxes.boxes)
      o.boxes.push_back(b.body);
    for (const auto& q : boxes.questions)
      o.questions.push_back(q.body);
    boxes.boxes.clear();
    boxes.questions.clear();
    return o;
  }

  FakeInbox inbox;
};

// The handed file takes the open command's way: the same questions, refusals and result.
TEST_F(MainFormHandoverTest, AHandedFileOpensAsTheOpenCommandOpensIt) {
  std::vector<std::uint8_t> cut = Recording();
  cut.resize(cut.size() - 4 * 30 - 1);
  const std::filesystem::path files[] = {
      WriteWorkFile("good.dat", Recording()),
      WriteWorkFile("junk.dat", std::vector<std::uint8_t>(600, 0x41)),
      WriteWorkFile("cut.dat", cut),
      workDir.path() / "missing.dat",
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    Outcome byMenu;
    {
      auto form = ShownMainForm();
      dialogs.openAnswers = {file};
      boxes.answers = {false};
      form->FileOpenMenuClick();
      byMenu = Seen(*form);
    }
    auto form = ShownMainForm();
    ASSERT_TRUE(inbox.receiver);
    boxes.answers = {false};
    inbox.receiver({file.string()});
    const Outcome handed = Seen(*form);
    EXPECT_EQ(handed.loaded, byMenu.loaded);
    EXPECT_EQ(handed.file, byMenu.file);
    EXPECT_EQ(handed.title, byMenu.title);
    EXPECT_EQ(handed.boxes, byMenu.boxes);
    EXPECT_EQ(handed.questions, byMenu.questions);
  }
}

// A dialog of the program is open (the measurement, a setup): the recording it may work on does
// not change under it; the file opens once the dialog closes.
TEST_F(MainFormHandoverTest, AHandedFileWaitsForAnOpenDialogToClose) {
  auto form = ShownMainForm();
  QDialog dialog(form.get());
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  ASSERT_TRUE(test::WaitUntil([] { return QApplication::activeModalWidget() != nullptr; }, 5000));

  const auto file = WriteWorkFile("w.dat", Recording());
  inbox.receiver({file.string()});
  QCoreApplication::processEvents();
  EXPECT_FALSE(form->DataLoaded());

  dialog.close();
  EXPECT_TRUE(test::WaitUntil([&] { return form->DataLoaded(); }, 10000));
  EXPECT_EQ(form->recorded().header.FileName, file);
}

TEST_F(MainFormHandoverTest, AStartWithoutAFileOpensNothingAndTheClosedWindowTakesNoMore) {
  {
    auto form = ShownMainForm();
    inbox.receiver({});
    EXPECT_FALSE(form->DataLoaded());
    EXPECT_TRUE(boxes.boxes.empty());
  }
  EXPECT_FALSE(inbox.receiver);
}

}  // namespace
}  // namespace orv
