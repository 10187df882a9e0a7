// The graphic setup's rules without widgets: row states, the four-axes limit, the field texts
// and the graph set files.

#include "analysis/graphsetup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/atomicfile.h"
#include "common/catalogue.h"
#include "recorders.h"
#include "temp_dir.h"

namespace orv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every slot selected, none with an axis, distinct values per slot.
TSetClass AllSelected() {
  TSetClass s;
  for (std::size_t k = 0; k < kGraphSlots; ++k) {
    s.Select[k] = 1;
    // Slot 2 gets scale 1.5, displacement -1 and colour 0x101, and slot 0 gets 0.5 and -3; the row
    // texts and set values checked below come from these formulas.
    s.Scale[k] = 0.5f * static_cast<float>(k + 1);
    s.Displ[k] = static_cast<std::int32_t>(k) - 3;
    s.Color[k] = 0x000000FF + static_cast<std::int32_t>(k);
    s.LineStyle[k] = static_cast<std::uint8_t>(k % 4);
  }
  s.Title = "run";
  return s;
}

// Binary mode passes every byte through unchanged, and the braced empty iterator is the
// end-of-stream sentinel, so the whole file becomes one vector.
Bytes ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The text is cut, not rounded, after the third decimal: 12.3456 gives "12.345" and 0.999999 gives
// "0.999"; trailing zeros and a bare point are dropped, so 1.0 shows "1"; the point is replaced by
// the given separator.
TEST(GraphSetupText, ScaleTextIsTruncatedToThousandths) {
  struct Case {
    float scale;
    char sep;
    const char* text;
  };
  const std::vector<Case> cases = {
      {2.5f, '.', "2.5"},        {0.125f, '.', "0.125"}, {12.3456f, '.', "12.345"},
      {1.0f, '.', "1"},          {0.0f, '.', "0"},       {500.0f, '.', "500"},
      {0.0005f, '.', "0"},       {2.5f, ',', "2,5"},     {-0.5f, '.', "-0.5"},
      {0.999999f, '.', "0.999"}, {0.05f, '.', "0.05"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatScaleText(c.scale, c.sep), c.text) << c.scale;
}

TEST(GraphSetupText, ScaleTextAsNumber) {
  struct Case {
    const char* text;
    std::optional<float> value;
  };
  // Either separator is accepted and spaces are ignored, even inside the number as in "1. 5"; a
  // leading or trailing point is allowed, but empty text, a lone point, a second point, letters, a
  // sign or an exponent give no value.
  const std::vector<Case> cases = {
      {"2.5", 2.5f},
      {"2,5", 2.5f},
      {" 2.5", 2.5f},
      {"1. 5", 1.5f},
      {"12", 12.0f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"0.125", 0.125f},
      {"", std::nullopt},
      {"  .  ", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1x5", std::nullopt},
      {"-1", std::nullopt},
      {"1e3", std::nullopt},
  };
  // The loop after this one checks that text produced by the formatter parses back to a value that
  // formats to the same text; for example, 12.3456 shows "12.345", which reads back as 12.345 and
  // shows "12.345" again.
  for (const auto& c : cases)
    EXPECT_EQ(ParseScaleText(c.text), c.value) << '"' << c.text << '"';
  // What the field shows reads back as the shown value.
  for (float v : {2.5f, 0.125f, 12.3456f, 0.29f})
    EXPECT_EQ(FormatScaleText(*ParseScaleText(FormatScaleText(v)), '.'), FormatScaleText(v));
}

TEST(GraphSetupText, DisplacementTextAsInteger) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  };
  // A leading sign and surrounding spaces are accepted, and the full int32 range is parsed, so
  // INT32_MIN reads back while 2147483648 is one past the maximum and is rejected; a lone sign, a
  // trailing sign or a decimal part also gives no value.
  const std::vector<Case> cases = {
      {"0", 0},
      {"-3", -3},
      {"+12", 12},
      {" 4 ", 4},
      {"9999", 9999},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"1-", std::nullopt},
      {"1.5", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseDisplText(c.text), c.value) << '"' << c.text << '"';
}

// The dialog model runs over the fixture's own `set` with a channel count of 8; edits to `set`
// made before InitDialog take effect, and OKSetGraph writes back into the same object.
class GraphSetupTest : public ::testing::Test {
 protected:
  // Presses the axis buttons of `rows` in turn.
  void Press(std::initializer_list<int> rows) {
    // Each press goes through ButtonClick as a user click would, so the axis limit applies to it.
    for (int r : rows)
      setup.ButtonClick(r, true);
  }
  // Lists the rows whose axis button can be used, in ascending order, across all slots, including
  // hidden ones.
  std::vector<int> EnabledAxes() const {
    std::vector<int> rows;
    for (int k = 0; k < kGraphSlots; ++k)
      if (setup.Row(k).axisEnabled) rows.push_back(k);
    return rows;
  }

  // Declared before `setup` so that it is built first; `setup` is constructed from it on the next
  // line.
  TSetClass set = AllSelected();
  GraphSetup setup{set, 8};
};

TEST_F(GraphSetupTest, RowsBelowTheChannelCountShow) {
  setup.InitDialog();
  for (int k = 0; k < kGraphSlots; ++k) {
    // Only rows with an index below the channel count of 8 are shown.
    EXPECT_EQ(setup.Row(k).visible, k < 8) << k;
  }
  // Row 2's texts come from AllSelected: 0.5 * 3 = 1.5 and 2 - 3 = -1.
  EXPECT_EQ(setup.Row(2).scaleText, "1.5");
  EXPECT_EQ(setup.Row(2).displText, "-1");
  EXPECT_EQ(setup.Row(3).lineStyle, 3);
  EXPECT_TRUE(setup.Initialised());
}

TEST_F(GraphSetupTest, FourAxesDisableTheOthersAndReleasingOneEnablesThemAgain) {
  set.Select[6] = 0;
  setup.InitDialog();
  Press({0, 2, 4});
  EXPECT_EQ(setup.AxisCount(), 3);
  // Below the limit, every selected row may take an axis; row 6 is left out only because it is
  // unselected.
  EXPECT_EQ(EnabledAxes(), (std::vector<int>{0, 1, 2, 3, 4, 5, 7}));
  Press({5});
  // After the fourth press the count reaches the limit, and only the pressed rows keep a usable
  // button.
  EXPECT_EQ(setup.AxisCount(), AxisLimit);
  EXPECT_EQ(EnabledAxes(), (std::vector<int>{0, 2, 4, 5}));
  // A fifth one cannot be pressed.
  setup.ButtonClick(1, true);
  EXPECT_FALSE(setup.Row(1).axisDown);
  EXPECT_EQ(setup.AxisCount(), AxisLimit);

  // Releasing one pressed row drops the count below the limit, and every selected row becomes
  // usable again.
  setup.ButtonClick(2, false);
  EXPECT_EQ(setup.AxisCount(), 3);
  // Every selected row again; row 6 is not selected.
  EXPECT_EQ(EnabledAxes(), (std::vector<int>{0, 1, 2, 3, 4, 5, 7}));
}

TEST_F(GraphSetupTest, UncheckingARowWithItsAxisDown) {
  setup.InitDialog();
  Press({0, 1, 2, 3});
  // Unchecking row 1 releases its axis, which lowers the count from 4 to 3.
  setup.ChoiceClick(1, false);
  const auto& row = setup.Row(1);
  EXPECT_FALSE(row.axisDown);
  EXPECT_FALSE(row.axisEnabled);
  EXPECT_FALSE(row.editEnabled);
  EXPECT_EQ(setup.AxisCount(), 3);
  // Below the limit again: the other selected rows may take an axis.
  EXPECT_TRUE(setup.Row(5).axisEnabled);
  // The line sample stays usable.
  setup.ShapeMouseDown(1);
  // Style 2 is applied even though row 1 is unchecked.
  setup.PopupMenuItemsClick(2);
  EXPECT_EQ(setup.Row(1).lineStyle, 2);
  // The disabled panel takes no colour.
  setup.SetColor(1, 0x123456);
  EXPECT_EQ(setup.Row(1).color, set.Color[1]);

  // Checking the row again makes its edits and axis button usable, but its axis stays up; it is
  // not pressed again.
  setup.ChoiceClick(1, true);
  EXPECT_TRUE(setup.Row(1).editEnabled);
  EXPECT_TRUE(setup.Row(1).axisEnabled);
  EXPECT_FALSE(setup.Row(1).axisDown);
}

TEST_F(GraphSetupTest, ChoiceIgnoredBeforeInit) {
  // Without InitDialog the click has no effect, and InitDialog then loads row 0 as selected from
  // `set`.
  setup.ChoiceClick(0, false);
  setup.InitDialog();
  EXPECT_TRUE(setup.Row(0).selected);
}

TEST_F(GraphSetupTest, ShowSetFromTheGraphSet) {
  // Five axes (more than the dialog allows) and one on a row that is not drawn.
  for (std::size_t k : {0u, 1u, 2u, 3u, 4u, 6u})
    set.Axis[k] = 1;
  set.Select[6] = 0;
  set.OneForAll = 1;
  setup.InitDialog();
  // The unselected row's axis counts and shows, but its button cannot be used.
  EXPECT_EQ(setup.AxisCount(), 6);
  EXPECT_TRUE(setup.Row(6).axisDown);
  // With the count over the limit, only rows that are both selected and pressed stay usable, so
  // rows 5, 6 and 7 are not.
  EXPECT_EQ(EnabledAxes(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(setup.OneForAll());
  EXPECT_EQ(setup.Title(), "run");
}

TEST_F(GraphSetupTest, OpeningAndConfirmingChangesNoChannel) {
  for (std::size_t k : {1u, 5u, 6u})
    set.Axis[k] = 1;
  set.Select[5] = 0;
  set.Select[6] = 0;
  const TSetClass before = set;
  setup.InitDialog();
  setup.OKSetGraph();
  // Opening the dialog and confirming writes back exactly what it read, including the axis flags
  // on unselected rows 5 and 6.
  EXPECT_EQ(set, before);
}

TEST_F(GraphSetupTest, OneForAllShowsOnlyTheFirstDisplacement) {
  setup.InitDialog();
  // Only row 0 keeps its displacement field visible while the shared displacement is on;
  // unchecking it shows every field again.
  setup.OneDisplCheckBoxClick(true);
  for (int k = 0; k < 8; ++k)
    EXPECT_EQ(setup.Row(k).displVisible, k == 0) << k;
  setup.OneDisplCheckBoxClick(false);
  for (int k = 0; k < 8; ++k)
    EXPECT_TRUE(setup.Row(k).displVisible) << k;
}

TEST_F(GraphSetupTest, UpdateSetWritesRowsBelowTheCountOnly) {
  const TSetClass before = set;
  setup.InitDialog();
  setup.ChoiceClick(0, false);
  Press({1});
  setup.SetScaleText(1, "2,5");
  setup.SetDisplText(1, "+7");
  setup.SetColor(2, 0x00ABCDEF);
  setup.ShapeMouseDown(3);
  setup.PopupMenuItemsClick(0);
  // A 300-character title is stored cut to its first 255 characters.
  setup.SetTitle(std::string(300, 'x'));
  setup.OneDisplCheckBoxClick(true);
  // OKSetGraph stores the rows and ends the dialog, so Initialised is false afterwards.
  setup.OKSetGraph();

  EXPECT_EQ(set.Select[0], 0);
  EXPECT_EQ(set.Axis[1], 1);
  EXPECT_EQ(set.Scale[1], 2.5f);
  EXPECT_EQ(set.Displ[1], 7);
  EXPECT_EQ(set.Color[2], 0x00ABCDEF);
  EXPECT_EQ(set.LineStyle[3], 0);
  EXPECT_EQ(set.Title, std::string(255, 'x'));
  EXPECT_EQ(set.OneForAll, 1);
  EXPECT_FALSE(setup.Initialised());
  // Slots at or above the channel count of 8 keep their old scale, colour and line style.
  for (std::size_t k = 8; k < kGraphSlots; ++k) {
    EXPECT_EQ(set.Scale[k], before.Scale[k]);
    EXPECT_EQ(set.Color[k], before.Color[k]);
    EXPECT_EQ(set.LineStyle[k], before.LineStyle[k]);
  }
}

TEST_F(GraphSetupTest, TextThatIsNoNumberKeepsTheOldValue) {
  setup.InitDialog();
  // " . " and "" do not parse, so UpdateSet keeps the old values, 0.5 and -3, and the old scale
  // 1.0 for row 1.
  setup.SetScaleText(0, " . ");
  setup.SetDisplText(0, "");
  setup.SetScaleText(1, "");
  setup.UpdateSet();
  EXPECT_EQ(set.Scale[0], 0.5f);
  EXPECT_EQ(set.Displ[0], -3);
  EXPECT_EQ(set.Scale[1], 1.0f);
  // The fields show what the set now holds.
  EXPECT_EQ(setup.Row(0).scaleText, "0.5");
  EXPECT_EQ(setup.Row(0).displText, "-3");
  EXPECT_EQ(setup.Row(1).scaleText, "1");
}

TEST_F(GraphSetupTest, PopupStyleOutsideTheMenuIsIgnored) {
  setup.InitDialog();
  setup.ShapeMouseDown(2);
  // Indexes 4 and -1 are outside the style menu and leave row 2 at its style 2.
  setup.PopupMenuItemsClick(4);
  setup.PopupMenuItemsClick(-1);
  EXPECT_EQ(setup.Row(2).lineStyle, 2);
  // A click on a row at or above the channel count does not move the popup's target, so the next
  // menu choice still goes to row 2.
  setup.ShapeMouseDown(9);  // a hidden row
  setup.PopupMenuItemsClick(1);
  EXPECT_EQ(setup.ShapeRow(), 2);
  EXPECT_EQ(setup.Row(2).lineStyle, 1);
}

// ---- Files ----

class GraphSetFileTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  // Records each message box with its body and style instead of showing it, so a test can count
  // and inspect them.
  RecordingMessageBoxes boxes;
};

TEST_F(GraphSetFileTest, SaveWritesOneBlock) {
  TSetClass s = AllSelected();
  s.Title = "abc";
  const auto path = dir.path() / "a.grf";
  ASSERT_TRUE(SaveGraphSetFile(path, s, boxes));
  const Bytes bytes = ReadAll(path);
  // The file holds one encoded block of 324 bytes and nothing else.
  EXPECT_EQ(bytes.size(), 324u);
  EXPECT_EQ(bytes, EncodeGraphSetBlock(s));
  EXPECT_TRUE(boxes.boxes.empty());

  TSetClass back;
  EXPECT_EQ(LoadGraphSetFile(path, back, boxes), GraphSetLoad::Loaded);
  EXPECT_EQ(back, s);
}

TEST_F(GraphSetFileTest, SaveFailureIsReported) {
  TSetClass s;
  // The parent folder does not exist, so the file cannot be created.
  const auto path = dir.path() / "missing" / "a.grf";
  EXPECT_FALSE(SaveGraphSetFile(path, s, boxes));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  // The body is the create-file message followed by the path in backticks.
  EXPECT_EQ(boxes.boxes[0].body, std::string(Msg(msgErrCreateFile)) + "`" + path.string() + "`");
  EXPECT_EQ(boxes.boxes[0].style, MsgStyle::Error);
}

TEST_F(GraphSetFileTest, LoadKeepsWhatAShortFileLacksAndRefusesNonsense) {
  TSetClass full = AllSelected();
  full.Title = "abc";
  const Bytes block = EncodeGraphSetBlock(full);
  Bytes badTitle = block;
  // Byte 315 holds the title length, and a length of 0 is refused.
  badTitle[315] = 0;  // L = 0
  struct Case {
    const char* name;
    Bytes bytes;
    GraphSetLoad result;
    bool changed;
  };
  const std::vector<Case> cases = {
      {"whole", block, GraphSetLoad::Loaded, true},
      {"short", Bytes(block.begin(), block.begin() + 130), GraphSetLoad::Partly, true},
      {"empty", {}, GraphSetLoad::Refused, false},
      {"three bytes", Bytes(block.begin(), block.begin() + 3), GraphSetLoad::Refused, false},
      {"bad title length", badTitle, GraphSetLoad::Refused, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir.path() / "in.grf";
    // Every case reuses the same path, and the boxes are cleared before each load, so the count
    // below is for that case alone.
    ASSERT_TRUE(WriteFileAtomic(path, c.bytes));
    TSetClass s;
    s.Title = "old";
    s.Color.fill(7);
    boxes.boxes.clear();
    EXPECT_EQ(LoadGraphSetFile(path, s, boxes), c.result);
    // Only a refused file produces a box, exactly one, with the not-a-data-file message.
    EXPECT_EQ(boxes.boxes.size(), c.result == GraphSetLoad::Refused ? 1u : 0u);
    if (!boxes.boxes.empty()) {
      EXPECT_EQ(boxes.boxes[0].body, Msg(msgErrNotDataFile));
    }
    // A refused load leaves the set untouched; Select[0] becomes 1 only when the file was read.
    EXPECT_EQ(s.Select[0] == 1, c.changed);
    if (c.result == GraphSetLoad::Partly) {
      // Select, Axis and two scales were in the file; the colours and title were not.
      EXPECT_EQ(s.Scale[1], full.Scale[1]);
      // The 130-byte file leaves Scale[2] at 0.0 instead of its full-block value of 1.5, while the
      // colours and title keep the values set before the load.
      EXPECT_EQ(s.Scale[2], 0.0f);
      EXPECT_EQ(s.Color[0], 7);
      EXPECT_EQ(s.Title, "old");
    }
  }
  TSetClass s;
  // A file that does not exist is also refused.
  EXPECT_EQ(LoadGraphSetFile(dir.path() / "none.grf", s, boxes), GraphSetLoad::Refused);
}

// "Set to default" re-reads the shipped list, which brings back its graph fields and channels.
TEST_F(GraphSetFileTest, ReloadShippedList) {
  ParamList shipped;
  shipped.key = 0x5A5A1234;
  shipped.params.resize(2);
  shipped.params[0].Name = "Engine speed";
  shipped.params[1].Name = "Rack";
  // Slot 0 points at parameter 1, so after the reload channel 0 is "Rack".
  shipped.SlotParam[0] = 1;
  shipped.graphSet = AllSelected();
  shipped.graphSet.Title.clear();
  const auto path = dir.path() / "Ver_5.lst";
  ASSERT_TRUE(WriteFileAtomic(path, EncodeLst(shipped)));

  ParamList list = shipped;
  list.shippedListPath = path;
  list.graphSet.Scale[0] = 9.0f;
  list.graphSet.Title = "kept";
  list.SlotParam[0] = 0;
  // The reload restores the graph fields and the slot mapping from the file, but keeps the current
  // title because the list file has no title.
  ASSERT_TRUE(ReloadShippedList(list, 2, boxes));
  EXPECT_EQ(list.graphSet.Scale[0], shipped.graphSet.Scale[0]);
  EXPECT_EQ(list.graphSet.Title, "kept");  // a list carries no title
  EXPECT_EQ(list.channels[0].Name, "Rack");
  EXPECT_TRUE(boxes.boxes.empty());

  list.shippedListPath = dir.path() / "Ver_6.lst";
  list.graphSet.Scale[0] = 9.0f;
  const ParamList before = list;
  // When the shipped file is missing, the reload returns false, leaves the list unchanged and
  // shows one box naming the file.
  EXPECT_FALSE(ReloadShippedList(list, 2, boxes));
  EXPECT_EQ(list, before);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].body.find("Ver_6.lst"), std::string::npos);
}

TEST(GraphSetFileName, DefaultExtension) {
  // The extension is added only when the name has none; another extension such as ".old" is kept.
  EXPECT_EQ(WithGraphSetExtension("/x/set"), std::filesystem::path("/x/set.grf"));
  EXPECT_EQ(WithGraphSetExtension("/x/set.grf"), std::filesystem::path("/x/set.grf"));
  EXPECT_EQ(WithGraphSetExtension("/x/set.old"), std::filesystem::path("/x/set.old"));
  ASSERT_EQ(GraphSetFileFilter().size(), 1u);
  EXPECT_EQ(GraphSetFileFilter()[0].description, "Graph set file");
  EXPECT_EQ(GraphSetFileFilter()[0].pattern, "*.grf");
}

}  // namespace
}  // namespace orv
