/*
 * Tests the input-settings helpers: the item lists shown to the user, the channel item text, the
 * delay label and its snapping, the channel row count and index checks. The fixture then drives
 * ApplyInputChoice, which copies an InputChoice into Settings and the ParamList slots, writes the
 * user list file, and reports a failed write through the recorded message boxes.
 */
#include "measure/setinput.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/folders.h"
#include "common/settings.h"
#include "recorders.h"
#include "temp_dir.h"

namespace orv {
namespace {

TEST(SetInputItems, ListsReadAsTheUserSeesThem) {
  const std::vector<std::string> ports = CommPortItems();
  // Fourteen items: Network, Autodetect COM, then COM1 to COM12.
  ASSERT_EQ(ports.size(), 14u);
  EXPECT_EQ(ports[0], "Network");
  EXPECT_EQ(ports[1], "Autodetect COM");
  // COM n sits at index n + 1 because the two fixed items come first.
  for (int n = 1; n <= 12; ++n)
    EXPECT_EQ(ports[static_cast<std::size_t>(n + 1)], "COM" + std::to_string(n));

  EXPECT_EQ(SampleRateItems(), (std::vector<std::string>{"15", "20", "30", "50", "100", "200",
                                                         "300", "500", "1000", "5000", "10000"}));
  EXPECT_EQ(LogLimitItems(),
            (std::vector<std::string>{"Unlimited", "1 min.", "2 min.", "5 min.", "10 min.",
                                      "15 min.", "20 min.", "30 min.", "60 min."}));
  const std::vector<std::string> counts = ChannelCountItems();
  ASSERT_EQ(counts.size(), 15u);
  EXPECT_EQ(counts.front(), "1");
  EXPECT_EQ(counts.back(), "15");
}

TEST(SetInputItems, ChannelItemKeepsTheListBytes) {
  TDataClass p;
  // The literal is split so that the following C is not read as another hex digit of the escape;
  // the byte must come back unchanged in the item text.
  p.Name =
      "Coolant temp. \xB0"
      "C";
  p.Label = "T1";
  EXPECT_EQ(ChannelItemText(p),
            "Coolant temp. \xB0"
            "C  (T1)");
  // An empty record still gets the two spaces and the parentheses.
  EXPECT_EQ(ChannelItemText(TDataClass{}), "  ()");
}

TEST(SetInputItems, DelayLabelAndSteps) {
  EXPECT_EQ(DelayText(120), "120ms ");
  EXPECT_EQ(DelayText(10), "10ms ");
  const struct {
    int in, out;
  } snaps[] = {{-5, 10},   {0, 10},    {10, 10},   {124, 120},
               {125, 130}, {300, 300}, {301, 300}, {5000, 300}};
  for (const auto& c : snaps)
    EXPECT_EQ(SnapTimeout(c.in), c.out) << c.in;
}

TEST(SetInputItems, ChannelRowsAndItemsOutsideTheLists) {
  // A valid count index i shows i + 1 rows; -1 and 15, which lie outside the fifteen count items,
  // show none.
  const struct { int index, rows; } rows[] = {{-1, 0}, {0, 1}, {2, 3}, {14, 15}, {15, 0}};
  for (const auto& c : rows)
    EXPECT_EQ(ShownChannelRows(c.index), c.rows) << c.index;
  // ItemFor keeps an index inside 0..size-1 and gives -1 for anything else, so 11 in a list of 11
  // is rejected.
  EXPECT_EQ(ItemFor(0, 11), 0);
  EXPECT_EQ(ItemFor(10, 11), 10);
  EXPECT_EQ(ItemFor(11, 11), -1);
  EXPECT_EQ(ItemFor(-3, 11), -1);
}

class ApplyInputChoiceTest : public ::testing::Test {
 protected:
  ApplyInputChoiceTest() {
    folders = ResolveFolders(dir.path(), (dir.path() / "appdata").c_str(), nullptr, nullptr);
    EnsureUserFolders(folders);
    settings = DefaultSettings();
    list.loaded = true;
    list.key = 0x1234ABCD;
    list.blockVersion = 520;
    for (const char* name : {"Speed", "Load", "Boost", "Rack", "Temp"}) {
      TDataClass p;
      p.Name = name;
      p.Label = std::string(name).substr(0, 1);
      list.params.push_back(p);
    }
    // Every slot starts at parameter 4, so any slot the choice does not touch can be recognised
    // afterwards.
    list.SlotParam.fill(4);
    MakeMassiv(list, settings.channelCount);
    // Kept as a copy so tests can check that the list was left exactly as it was.
    before = list;
  }

  InputChoice Choice() const {
    InputChoice c;
    c.sampleRateIndex = 5;
    c.logLimitIndex = 8;
    c.portSelection = 6;
    c.inputTimeoutMs = 120;
    c.units = 1;
    c.fileNaming = 1;
    c.channelsShown = true;
    // Count index 2 means three channels, filled with parameters 1, 2 and 3.
    c.channelCountIndex = 2;
    c.channelItems.fill(0);
    c.channelItems[0] = 1;
    c.channelItems[1] = 2;
    c.channelItems[2] = 3;
    return c;
  }

  void ExpectOtherSettingsStored() const {
    EXPECT_EQ(settings.sampleRateIndex, 5);
    EXPECT_EQ(settings.logLimitIndex, 8);
    EXPECT_EQ(settings.portSelection, 6);
    EXPECT_EQ(settings.inputTimeoutMs, 120);
    EXPECT_EQ(settings.units, 1);
    EXPECT_EQ(settings.fileNaming, 1);
  }

  test::TempDir dir;
  AppFolders folders;
  Settings settings;
  ParamList list;
  ParamList before;
  RecordingMessageBoxes boxes;
};

TEST_F(ApplyInputChoiceTest, StoresOnlyTheChannelsBelowTheCountAndWritesTheList) {
  ASSERT_TRUE(ApplyInputChoice(Choice(), settings, list, folders, boxes));
  ExpectOtherSettingsStored();
  EXPECT_EQ(settings.channelCount, 3);
  EXPECT_EQ(list.SlotParam[0], 1);
  EXPECT_EQ(list.SlotParam[1], 2);
  EXPECT_EQ(list.SlotParam[2], 3);
  // Slots at or past the channel count keep 4, even though their channel items are 0.
  for (std::size_t i = 3; i < kListSlots; ++i)
    EXPECT_EQ(list.SlotParam[i], 4) << i;
  EXPECT_EQ(list.channels[0].Name, "Load");
  EXPECT_EQ(list.channels[2].Name, "Rack");
  EXPECT_TRUE(boxes.boxes.empty());

  ParamList reread;
  // Reading the file back with block version 520 proves that the slots were written under that
  // version's path.
  ASSERT_EQ(ReadLstFile(UserListPath(folders, 520), reread, 3, boxes), LstRead::Loaded);
  EXPECT_EQ(reread.SlotParam, list.SlotParam);
}

TEST_F(ApplyInputChoiceTest, WithoutAListTheChannelsStayAsTheyWere) {
  InputChoice c = Choice();
  c.channelsShown = false;
  // With the channels hidden, the count and the list stay as they were and no list file is
  // written.
  c.channelCountIndex = -1;
  ASSERT_TRUE(ApplyInputChoice(c, settings, list, folders, boxes));
  ExpectOtherSettingsStored();
  EXPECT_EQ(settings.channelCount, DefaultSettings().channelCount);
  EXPECT_EQ(list, before);
  EXPECT_FALSE(std::filesystem::exists(UserListPath(folders, 520)));
}

TEST_F(ApplyInputChoiceTest, ControlsWithoutAValidChoiceKeepTheirSetting) {
  InputChoice c;  // nothing selected anywhere
  c.inputTimeoutMs = 7;
  c.channelsShown = true;
  c.channelItems.fill(-1);
  ASSERT_TRUE(ApplyInputChoice(c, settings, list, folders, boxes));
  Settings expected = DefaultSettings();
  // Unselected controls keep their defaults, but the timeout is still snapped: 7 becomes 10.
  expected.inputTimeoutMs = 10;
  EXPECT_EQ(settings, expected);
  EXPECT_EQ(list, before);

  // Indices one past each list, and channel items that name no parameter.
  c = Choice();
  // Each index equals its list's size (11 rates, 9 limits, 14 ports), so each is one past the end
  // and is ignored.
  c.sampleRateIndex = 11;
  c.logLimitIndex = 9;
  c.portSelection = 14;
  c.units = 2;
  c.fileNaming = -1;
  // Parameter 5 is past the five in the list and -1 names none, so both slots keep 4, and the list
  // file is still written.
  c.channelItems[1] = 5;
  c.channelItems[2] = -1;
  ASSERT_TRUE(ApplyInputChoice(c, settings, list, folders, boxes));
  EXPECT_EQ(settings.sampleRateIndex, expected.sampleRateIndex);
  EXPECT_EQ(settings.logLimitIndex, expected.logLimitIndex);
  EXPECT_EQ(settings.portSelection, expected.portSelection);
  EXPECT_EQ(settings.units, expected.units);
  EXPECT_EQ(settings.fileNaming, expected.fileNaming);
  EXPECT_EQ(list.SlotParam[0], 1);
  EXPECT_EQ(list.SlotParam[1], 4);
  EXPECT_EQ(list.SlotParam[2], 4);
  ParamList reread;
  EXPECT_EQ(ReadLstFile(UserListPath(folders, 520), reread, 3, boxes), LstRead::Loaded);
}

TEST_F(ApplyInputChoiceTest, AListThatCannotBeWrittenIsReported) {
  // A file where the list folder should be.
  std::filesystem::remove_all(folders.userDir / "LST");
  // A plain file named LST stops the list folder from being created, so the write fails and one
  // box is shown.
  std::ofstream(folders.userDir / "LST") << "x";
  EXPECT_FALSE(ApplyInputChoice(Choice(), settings, list, folders, boxes));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].caption, "Data read error.");
  // The choice is kept in memory all the same.
  EXPECT_EQ(settings.channelCount, 3);
  EXPECT_EQ(list.SlotParam[0], 1);
}

}  // namespace
}  // namespace orv
