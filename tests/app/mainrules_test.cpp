/*
 * Checks the pure rules behind the main window, each as a table of inputs and expected results:
 * the minimum window size, centring of the start picture and of a restored window, the scroll box
 * size, the graph mode and caption, which controls the ECU switch may touch, and which dropped
 * file gets opened.
 */
#include "app/mainrules.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(MainRules, WindowIsTooSmallBelow640By480) {
  struct Case {
    int w, h;
    bool small;
  };
  // Each limit is tested at its edge. A width of 639 fails even with ample height, and 640 by 479
  // fails by one pixel, so either side alone can make the window too small.
  for (const auto& c : {Case{639, 700, true}, Case{640, 480, false}, Case{640, 479, true},
                        Case{1920, 1080, false}, Case{0, 0, true}}) {
    EXPECT_EQ(WindowTooSmall(c.w, c.h), c.small) << c.w << "x" << c.h;
  }
}

TEST(MainRules, StartPictureIsCentredAndTooLargeOnesGoUpAndLeft) {
  // (1000 − 560) / 2 = 220 and (600 − 330) / 2 = 135. A picture larger than the area gets negative
  // offsets instead of being clamped.
  EXPECT_EQ(CentreIn({1000, 600}, {560, 330}).x, 220);
  EXPECT_EQ(CentreIn({1000, 600}, {560, 330}).y, 135);
  EXPECT_LT(CentreIn({400, 200}, {560, 330}).x, 0);
  EXPECT_LT(CentreIn({400, 200}, {560, 330}).y, 0);
}

TEST(MainRules, RestoredWindowIsCentredOnTheScreensFreeArea) {
  struct Case {
    Point origin;
    Size area;
    Size window;
    int x, y;
  };
  for (const Case& c : {
           // The area's origin plus half the free space gives (1920 − 1086) / 2 = 417 and (1040 −
           // 760) / 2 = 140. On the second screen, 97 and 118 are added to the origin 1920, 28.
           Case{{0, 0}, {1920, 1040}, {1086, 760}, 417, 140},
           Case{{1920, 28}, {1280, 996}, {1086, 760}, 1920 + 97, 28 + 118},
           // Larger than the screen: the caption stays reachable at the area's corner.
           Case{{0, 24}, {1024, 600}, {1086, 760}, 0, 24},
       }) {
    const Point p = CentredOnScreen(c.origin, c.area, c.window);
    EXPECT_EQ(p.x, c.x) << c.area.width;
    EXPECT_EQ(p.y, c.y) << c.area.width;
  }
}

TEST(MainRules, ScrollBoxLeavesRoomForFrameAndToolBar) {
  const Size s = ScrollBoxSize(1076, 706);
  EXPECT_EQ(s.width, 1070);
  EXPECT_EQ(s.height, 646);
}

TEST(MainRules, GraphModeAndCaption) {
  // Items 1 and 5 both give mode 1. An empty file name leaves the caption bare, and any other name
  // is joined with " - ".
  EXPECT_EQ(GraphModeForItem(0), 0);
  EXPECT_EQ(GraphModeForItem(1), 1);
  EXPECT_EQ(GraphModeForItem(5), 1);
  EXPECT_EQ(MainCaption("VNA-ORV", ""), "VNA-ORV");
  EXPECT_EQ(MainCaption("VNA-ORV", "C:\\data\\run1.dat"), "VNA-ORV - C:\\data\\run1.dat");
}

TEST(MainRules, EcuSwitchLeavesSetupWindowsAlone) {
  // None of these setup controls may appear in kEcuCommandControls.
  for (std::string_view always :
       {"BlockSetInputMenu", "SpeedButton12", "BlockSetEngineMenu", "BlockShowLoadProfile3D"}) {
    for (std::string_view name : kEcuCommandControls)
      EXPECT_NE(name, always);
  }
}

TEST(MainRules, DroppedFilesOpenTheFirstDataLog) {
  struct Case {
    std::vector<std::string> files;
    std::optional<std::string> opened;
  };
  // ".dat" matches in any case, and names without it are skipped until one has it. A longer suffix
  // or a bare ".dat" opens nothing.
  const Case cases[] = {
      {{"/data/run1.dat"}, "/data/run1.dat"},
      {{"/data/RUN1.DAT"}, "/data/RUN1.DAT"},
      {{"/data/notes.txt", "/data/run2.dat", "/data/run3.dat"}, "/data/run2.dat"},
      {{"/data/run1.dat.sav"}, std::nullopt},
      {{"/data/.dat"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DroppedDataFile(c.files), c.opened) << (c.files.empty() ? "" : c.files[0]);
}

}  // namespace
}  // namespace orv
