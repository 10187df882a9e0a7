// The graphic setup window on both graph sets: rows and captions, the axis limit on the real
// buttons, the file menu, the colour and line style choices, OK, Cancel and "Set to default".

#include "analysis/tsetgraph.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "app/gui_fixture.h"
#include "base/atomicfile.h"
#include "common/catalogue.h"
#include "ui/services_qt.h"

namespace orv {
namespace {

using test::Find;
using Bytes = std::vector<std::uint8_t>;

Bytes ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  // A file that cannot be opened gives an empty vector, because the stream yields no characters.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Every slot drawn, distinct values per slot, no axes.
TSetClass SampleSet() {
  // Slot k gets scale 0.5 * (k + 1), displacement k and line style k % 4. For example, row 3 (k =
  // 2) shows scale "1.5" and displacement "2", and its style is 2. Axis is left at its default.
  TSetClass s;
  for (std::size_t k = 0; k < kGraphSlots; ++k) {
    s.Select[k] = 1;
    s.Scale[k] = 0.5f * static_cast<float>(k + 1);
    s.Displ[k] = static_cast<std::int32_t>(k);
    // The colours differ only in their low bits, so each slot's colour is distinct from the
    // others.
    s.Color[k] = 0x00100000 + static_cast<std::int32_t>(k);
    s.LineStyle[k] = static_cast<std::uint8_t>(k % 4);
  }
  s.Title = "Run";
  return s;
}

// Builds child object names such as "CheckBox3" from a prefix and a 1-based row number.
QString Name(const char* prefix, int number) {
  return QString::fromLatin1(prefix) + QString::number(number);
}

class SetGraphTest : public test::ProgramFixture {
 protected:
  // The fields show scales with the locale's decimal separator; the texts below use a point.
  SetGraphTest() : savedLocale_(QLocale()) {
    // The C locale is made the default before any dialog is built, and the destructor restores the
    // saved one, so later tests keep the locale they started with.
    QLocale::setDefault(QLocale::c());
    // Folders resolve under the fixture's temporary directories, so the list files written by the
    // measurement-mode tests land there.
    program->folders = ResolveFolders(workDir.path(), appData.path().c_str(), nullptr, nullptr);
    auto& h = recorded;
    // The header has six channels, so in recorded mode only rows 1 to 6 are shown. All slots still
    // get a label and a name.
    h.ChannelCount = 6;
    for (std::size_t k = 0; k < kGraphSlots; ++k) {
      h.Channels[k].Label = "L" + std::to_string(k + 1);
      h.Channels[k].Name = "Channel " + std::to_string(k + 1);
    }
    h.GraphSet = SampleSet();
  }
  ~SetGraphTest() override { QLocale::setDefault(savedLocale_); }

  std::unique_ptr<TSetGraph> Open(GraphSetupMode mode = GraphSetupMode::Recorded) {
    // Recorded mode edits the fixture's header graph set. The constructor taking only the program
    // is used for measurement mode, which edits the graph set in the program's parameter list.
    if (mode == GraphSetupMode::Recorded) return std::make_unique<TSetGraph>(*program, recorded);
    return std::make_unique<TSetGraph>(*program);
  }
  template <typename T>
  T* Control(TSetGraph& form, const char* prefix, int number) {
    const QString name = Name(prefix, number);
    T* found = form.findChild<T*>(name);
    // A missing control is recorded as a failure without stopping the test, and null is returned.
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
  }
  QToolButton* Axis(TSetGraph& f, int n) { return Control<QToolButton>(f, "SpeedButton", n); }
  QCheckBox* Check(TSetGraph& f, int n) { return Control<QCheckBox>(f, "CheckBox", n); }
  QLineEdit* ScaleEdit(TSetGraph& f, int row) {
    // Rows 1 to 14 map to MaskEdit15 to MaskEdit28, and row 15 maps to MaskEdit47. For example,
    // row 3 uses MaskEdit17.
    return Control<QLineEdit>(f, "MaskEdit", row < 15 ? 14 + row : 47);
  }
  QLineEdit* DisplEdit(TSetGraph& f, int row) {
    // Displacement fields follow the same pattern: rows 1 to 14 use MaskEdit29 to MaskEdit42, and
    // row 15 uses MaskEdit51.
    return Control<QLineEdit>(f, "MaskEdit", row < 15 ? 28 + row : 51);
  }
  // A measurement-mode program: a loaded list for block version 482 with 8 channels.
  void LoadMeasurementList() {
    auto& list = program->paramList;
    list.loaded = true;
    list.blockVersion = 482;
    list.key = 0x1234;
    list.params.resize(3);
    list.params[0].Name = "Engine speed";
    list.params[0].Label = "n";
    list.params[2].Name = "Rack";
    list.params[2].Label = "r";
    // Every slot shows parameter 2 ("Rack") except slot 0, which shows parameter 0. So row 1's
    // label reads "n (Engine speed)".
    list.SlotParam.fill(2);
    list.SlotParam[0] = 0;
    list.graphSet = SampleSet();
    // The channel count of 8 decides how many rows the measurement dialog shows.
    program->settings.channelCount = 8;
    MakeMassiv(list, 8);
  }

  TSetClass& Recorded() { return recorded.GraphSet; }

  RecordedHeader recorded;  // the opened recording's header, as the main window keeps it

 private:
  QLocale savedLocale_;
};

TEST_F(SetGraphTest, CaptionsFromTheCatalogue) {
  auto form = Open(GraphSetupMode::Measurement);
  struct Case {
    const char* control;
    MsgKey key;
  };
  const std::vector<Case> cases = {
      {"Label1", msgColChannelName}, {"Label2", msgColSelect},   {"Label3", msgColAxis},
      {"Label4", msgColScale},       {"Label5", msgColDispl},    {"Label6", msgColColor},
      {"Label7", msgColTitle},       {"Label8", msgGsLineStyle},
  };
  // Each column caption is compared with the catalogue text for its key, so the expected text
  // follows the catalogue.
  for (const auto& c : cases)
    EXPECT_EQ(Find<QLabel>(form.get(), c.control)->text(), ToQ(Msg(c.key))) << c.control;
  EXPECT_EQ(form->windowTitle(), "Graphic setup");
  EXPECT_EQ(Find<QPushButton>(form.get(), "BitBtn1")->text(), "OK");
  EXPECT_EQ(Find<QPushButton>(form.get(), "BitBtn2")->text(), "Cancel");
  EXPECT_EQ(Find<QPushButton>(form.get(), "DefaultBtn")->text(), "Set to default");
  EXPECT_FALSE(Find<QPushButton>(form.get(), "DefaultBtn")->isHidden());
  EXPECT_EQ(Find<QCheckBox>(form.get(), "OneDisplCheckBox")->text(), "One for all");
  EXPECT_EQ(Find<QMenu>(form.get(), "FileMenu")->title(), "&File");
  EXPECT_EQ(Find<QAction>(form.get(), "FileOpenMenu")->text(), "&Open");
  EXPECT_EQ(Find<QAction>(form.get(), "FileSaveMenu")->text(), "&Save");
}

TEST_F(SetGraphTest, RecordedModeShowsTheFileChannelsAndSavesAllFifteen) {
  auto form = Open();
  // "Set to default" is hidden in recorded mode but shown in measurement mode.
  EXPECT_TRUE(Find<QPushButton>(form.get(), "DefaultBtn")->isHidden());
  for (int n = 1; n <= kGraphSlots; ++n) {
    const bool shown = n <= 6;
    // Row n's name label is Label(11 + n), so row 1 uses Label12.
    EXPECT_EQ(!Control<QLabel>(*form, "Label", 11 + n)->isHidden(), shown) << n;
    EXPECT_EQ(!Check(*form, n)->isHidden(), shown) << n;
    EXPECT_EQ(!Axis(*form, n)->isHidden(), shown) << n;
    EXPECT_EQ(!ScaleEdit(*form, n)->isHidden(), shown) << n;
    EXPECT_EQ(!DisplEdit(*form, n)->isHidden(), shown) << n;
    EXPECT_EQ(!Control<QWidget>(*form, "Panel", n)->isHidden(), shown) << n;
    EXPECT_EQ(!Control<QWidget>(*form, "Shape", n)->isHidden(), shown) << n;
  }
  EXPECT_EQ(Control<QLabel>(*form, "Label", 12)->text(), "L1 (Channel 1)");
  EXPECT_EQ(ScaleEdit(*form, 3)->text(), "1.5");
  EXPECT_EQ(DisplEdit(*form, 3)->text(), "2");
  EXPECT_EQ(Find<QLineEdit>(form.get(), "GraphTitleEdit")->text(), "Run");

  const auto path = workDir.path() / "six.grf";
  dialogs.saveAnswers = {path};
  form->FileSaveMenuClick();
  ASSERT_EQ(dialogs.asked.size(), 1u);
  ASSERT_EQ(dialogs.asked[0].filters.size(), 1u);
  EXPECT_EQ(dialogs.asked[0].filters[0].description, "Graph set file");
  EXPECT_EQ(dialogs.asked[0].filters[0].pattern, "*.grf");
  TSetClass back;
  // Saving writes all slots of the set, including the hidden rows 7 onwards.
  ASSERT_EQ(ReadGraphSetFile(ReadAll(path), back), GraphSetFileRead::Complete);
  TSetClass want = SampleSet();
  // Reading fills TitleLength, which SampleSet leaves at its default, so the expected set gets the
  // value read back.
  want.TitleLength = 4;
  EXPECT_EQ(back, want) << "slots 6 to 14 go out as they were";
}

TEST_F(SetGraphTest, SaveWithTitleAbcGivesA324ByteFile) {
  auto form = Open();
  Find<QLineEdit>(form.get(), "GraphTitleEdit")->setText("abc");
  dialogs.saveAnswers = {workDir.path() / "abc"};
  form->FileSaveMenuClick();
  // The name had no extension: the default one is added.
  const auto path = workDir.path() / "abc.grf";
  // With "abc" as the title, the saved file is 324 bytes long.
  EXPECT_EQ(ReadAll(path).size(), 324u);
  // Saving applied the dialog to the graph set.
  EXPECT_EQ(Recorded().Title, "abc");
  EXPECT_TRUE(boxes.boxes.empty());

  // Cancelling the save dialog writes nothing and applies nothing.
  Find<QLineEdit>(form.get(), "GraphTitleEdit")->setText("xyz");
  // The one queued save answer was used by the first save. With no answer left, the save dialog
  // counts as cancelled.
  form->FileSaveMenuClick();
  EXPECT_EQ(Recorded().Title, "abc");
}

TEST_F(SetGraphTest, FourAxesLimitOnTheButtons) {
  auto form = Open();
  // Three pressed axes still leave the other buttons enabled. The fourth press reaches the limit,
  // which disables every unpressed button while the pressed ones stay enabled so they can be
  // released.
  for (int n : {1, 2, 3})
    Axis(*form, n)->click();
  EXPECT_TRUE(Axis(*form, 5)->isEnabled());
  Axis(*form, 4)->click();
  EXPECT_EQ(form->Setup().AxisCount(), 4);
  for (int n = 1; n <= 6; ++n)
    EXPECT_EQ(Axis(*form, n)->isEnabled(), n <= 4) << n;
  // Releasing one axis brings the count below four, and every button is enabled again.
  Axis(*form, 2)->click();  // released
  EXPECT_FALSE(Axis(*form, 2)->isChecked());
  for (int n = 1; n <= 6; ++n)
    EXPECT_TRUE(Axis(*form, n)->isEnabled()) << n;
}

TEST_F(SetGraphTest, UncheckingASelectedRowWithItsAxisDown) {
  auto form = Open();
  Axis(*form, 2)->click();
  // Unchecking the row releases its axis and disables that row's axis, scale, displacement and
  // colour panel. Its line sample stays enabled, and the axis count drops to zero.
  Check(*form, 2)->click();
  EXPECT_FALSE(Axis(*form, 2)->isChecked());
  EXPECT_FALSE(Axis(*form, 2)->isEnabled());
  EXPECT_FALSE(ScaleEdit(*form, 2)->isEnabled());
  EXPECT_FALSE(DisplEdit(*form, 2)->isEnabled());
  EXPECT_FALSE(Control<QWidget>(*form, "Panel", 2)->isEnabled());
  EXPECT_TRUE(Control<QWidget>(*form, "Shape", 2)->isEnabled());
  EXPECT_EQ(form->Setup().AxisCount(), 0);
  Find<QPushButton>(form.get(), "BitBtn1")->click();
  // Graph set arrays are 0-based, so row 2 is index 1.
  EXPECT_EQ(Recorded().Select[1], 0);
  EXPECT_EQ(Recorded().Axis[1], 0);
  EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(SetGraphTest, OneForAllShowsOnlyRowOnesDisplacement) {
  auto form = Open();
  // "One for all" hides the displacement fields of every row but the first, and unticking it shows
  // them again.
  Find<QCheckBox>(form.get(), "OneDisplCheckBox")->click();
  for (int n = 1; n <= 6; ++n)
    EXPECT_EQ(!DisplEdit(*form, n)->isHidden(), n == 1) << n;
  Find<QCheckBox>(form.get(), "OneDisplCheckBox")->click();
  for (int n = 1; n <= 6; ++n)
    EXPECT_FALSE(DisplEdit(*form, n)->isHidden()) << n;
}

TEST_F(SetGraphTest, LoadAFileThenShowSet) {
  TSetClass file = SampleSet();
  // Each change is made in its own slot: row 1 is not drawn, row 2 has its axis, and rows 2, 3 and
  // 4 get a new scale, displacement and colour.
  file.Select[0] = 0;
  file.Axis[1] = 1;
  file.Scale[1] = 2.5f;
  file.Displ[2] = -4;
  file.Color[3] = 0x000000FF;
  file.Title = "From file";
  file.OneForAll = 1;
  const auto path = workDir.path() / "in.grf";
  // A block written by EncodeGraphSetBlock is read by the open command like a saved .grf file.
  ASSERT_TRUE(WriteFileAtomic(path, EncodeGraphSetBlock(file)));

  auto form = Open();
  dialogs.openAnswers = {path};
  form->FileOpenMenuClick();
  // Opening a file overwrites the graph set at once, before OK, and then refreshes every control
  // from it.
  EXPECT_EQ(Recorded(), file) << "loading overwrites the graph set at once";
  EXPECT_FALSE(Check(*form, 1)->isChecked());
  EXPECT_FALSE(ScaleEdit(*form, 1)->isEnabled());
  EXPECT_TRUE(Axis(*form, 2)->isChecked());
  EXPECT_EQ(ScaleEdit(*form, 2)->text(), "2.5");
  EXPECT_EQ(DisplEdit(*form, 3)->text(), "-4");
  EXPECT_EQ(Control<TColorPanel>(*form, "Panel", 4)->Color(), 0x000000FF);
  EXPECT_EQ(Control<TGraphLineSample>(*form, "Shape", 4)->Color(), 0x000000FF);
  EXPECT_EQ(Find<QLineEdit>(form.get(), "GraphTitleEdit")->text(), "From file");
  EXPECT_TRUE(Find<QCheckBox>(form.get(), "OneDisplCheckBox")->isChecked());
  EXPECT_TRUE(DisplEdit(*form, 2)->isHidden());

  // A file that holds no graph set is refused and changes nothing.
  const auto bad = workDir.path() / "bad.grf";
  // Two bytes hold no graph set, so the open is refused with one message box and the set loaded
  // before stays as it was.
  ASSERT_TRUE(WriteFileAtomic(bad, Bytes{1, 2}));
  dialogs.openAnswers = {bad};
  form->FileOpenMenuClick();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].body, "This is not a file of data!");
  EXPECT_EQ(Recorded(), file);
}

TEST_F(SetGraphTest, CancelDiscards) {
  auto form = Open();
  Check(*form, 1)->click();
  Axis(*form, 3)->click();
  ScaleEdit(*form, 2)->setText("9");
  Find<QLineEdit>(form.get(), "GraphTitleEdit")->setText("changed");
  // Cancel drops the unchecked row, the pressed axis, the typed scale and the new title.
  Find<QPushButton>(form.get(), "BitBtn2")->click();
  EXPECT_EQ(form->result(), QDialog::Rejected);
  // After Cancel, the graph set still equals SampleSet.
  EXPECT_EQ(Recorded(), SampleSet());
}

TEST_F(SetGraphTest, TypedFieldsReachTheGraphSet) {
  auto form = Open();
  QLineEdit* scale = ScaleEdit(*form, 1);
  scale->clear();
  // The field accepts a comma, and OK reads "2,5" as 2.5.
  QTest::keyClicks(scale, "2,5x");  // the letter is refused by the field
  EXPECT_EQ(scale->text(), "2,5");
  QLineEdit* displ = DisplEdit(*form, 1);
  displ->clear();
  QTest::keyClicks(displ, "-123456");  // at most five characters
  EXPECT_EQ(displ->text(), "-1234");
  // Row 2 keeps its sample scale of 0.5 * 2 = 1.0.
  ScaleEdit(*form, 2)->clear();  // no number: the old value stays
  Find<QPushButton>(form.get(), "BitBtn1")->click();
  EXPECT_EQ(Recorded().Scale[0], 2.5f);
  EXPECT_EQ(Recorded().Displ[0], -1234);
  EXPECT_EQ(Recorded().Scale[1], 1.0f);
}

TEST_F(SetGraphTest, ColourDialogConfirmedOrCancelled) {
  auto form = Open();
  auto* panel = Control<TColorPanel>(*form, "Panel", 2);
  // The first colour request is answered with green, and the second is answered with nothing,
  // which counts as a cancel.
  dialogs.colorAnswers = {0x0000FF00, std::nullopt};
  // A double click on row 2's panel opens the colour dialog with that row's current colour, then
  // colours both the panel and the line sample.
  QTest::mouseDClick(panel, Qt::LeftButton);
  ASSERT_EQ(dialogs.colorAsked.size(), 1u);
  EXPECT_EQ(dialogs.colorAsked[0], SampleSet().Color[1]);
  EXPECT_EQ(panel->Color(), 0x0000FF00);
  EXPECT_EQ(Control<TGraphLineSample>(*form, "Shape", 2)->Color(), 0x0000FF00);
  // SetColor takes a 0-based row, so index 1 is row 2's panel again. This call makes the second
  // colour request, and it is cancelled.
  form->SetColor(1);  // cancelled
  EXPECT_EQ(panel->Color(), 0x0000FF00);
  // A row that is not drawn has its panel disabled: no dialog.
  Check(*form, 3)->click();
  // Row 3 is unchecked, so its panel is disabled and no dialog opens. The request count stays at
  // 2.
  form->SetColor(2);
  EXPECT_EQ(dialogs.colorAsked.size(), 2u);
  form->OKSetGraph();
  EXPECT_EQ(Recorded().Color[1], 0x0000FF00);
}

TEST_F(SetGraphTest, LineStylePopup) {
  auto form = Open();
  form->show();
  // ShapeMouseDown takes a 0-based row, so index 2 opens the popup for Shape3. The form must be
  // shown for the menu to become visible.
  form->ShapeMouseDown(2);
  auto* menu = Find<QMenu>(form.get(), "LinePopupMenu");
  ASSERT_TRUE(menu->isVisible());
  const auto items = menu->actions();
  ASSERT_EQ(items.size(), 4);
  const char* texts[] = {"Solid line", "Dash line", "Dot line", "Dash-Dot line"};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(items[i]->text(), texts[i]);
  // The last item sets style 3 on the sample. The graph set keeps style 2 (2 % 4) until OK.
  items[3]->trigger();
  menu->hide();
  EXPECT_EQ(Control<TGraphLineSample>(*form, "Shape", 3)->Style(), 3);
  EXPECT_EQ(Recorded().LineStyle[2], 2) << "only OK applies it";
  form->OKSetGraph();
  EXPECT_EQ(Recorded().LineStyle[2], 3);
}

TEST_F(SetGraphTest, OkInMeasurementModeWritesTheUserList) {
  LoadMeasurementList();
  auto form = Open(GraphSetupMode::Measurement);
  // With eight channels, row 8 (Label19) is shown and row 9 (Label20) is hidden.
  EXPECT_FALSE(Control<QLabel>(*form, "Label", 19)->isHidden());
  EXPECT_TRUE(Control<QLabel>(*form, "Label", 20)->isHidden());
  EXPECT_EQ(Control<QLabel>(*form, "Label", 12)->text(), "n (Engine speed)");
  ScaleEdit(*form, 1)->setText("7");
  Find<QPushButton>(form.get(), "BitBtn1")->click();
  // OK writes the scale into the program's list and also saves the user list for block version
  // 482. That list reads back with the program's 8 channels and raises no message box.
  EXPECT_EQ(program->paramList.graphSet.Scale[0], 7.0f);
  ParamList saved;
  ASSERT_EQ(ReadLstFile(UserListPath(program->folders, 482), saved, 8, boxes), LstRead::Loaded);
  EXPECT_EQ(saved.graphSet.Scale[0], 7.0f);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SetGraphTest, SetToDefaultReReadsTheShippedList) {
  LoadMeasurementList();
  ParamList shipped = program->paramList;
  // The shipped list differs from the loaded one only in row 1's scale and the "One for all" flag,
  // so the test can tell whether the shipped values were applied.
  shipped.graphSet.Scale[0] = 3.0f;
  shipped.graphSet.OneForAll = 1;
  const auto path = ShippedListPath(program->folders, 482);
  std::filesystem::create_directories(path.parent_path());
  ASSERT_TRUE(WriteFileAtomic(path, EncodeLst(shipped)));
  // The shipped list's path is read from the program's parameter list.
  program->paramList.shippedListPath = path;

  auto form = Open(GraphSetupMode::Measurement);
  int refreshed = 0;
  // The callback counts how many times the caller is asked to refresh after defaults were loaded.
  form->onDefaultsLoaded = [&refreshed] { ++refreshed; };
  Find<QPushButton>(form.get(), "DefaultBtn")->click();
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(ScaleEdit(*form, 1)->text(), "3");
  EXPECT_TRUE(Find<QCheckBox>(form.get(), "OneDisplCheckBox")->isChecked());
  // Loading the defaults leaves no user list file behind.
  EXPECT_FALSE(std::filesystem::exists(UserListPath(program->folders, 482)));

  // Without the shipped list nothing changes and the caller is not asked to refresh.
  std::filesystem::remove(path);
  ScaleEdit(*form, 1)->setText("5");
  // With the shipped file gone, one message box is shown, and the typed "5" and the refresh count
  // stay as they were.
  form->DefaultBtnClick();
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(ScaleEdit(*form, 1)->text(), "5");
}

}  // namespace
}  // namespace orv
