#pragma once
// The main window's rules that need no widget: which controls a switch enables, when the
// window is too small for the chart, where the start picture and the restored window go.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// The ECU commands switched together by MenuKeysOnOff. Data input setup, engine setup and the
// load profile stay enabled so that another port can always be chosen.
inline constexpr std::array<std::string_view, 9> kEcuCommandControls = {
    "BlockInformMenu", "BlockDataMenu", "BlockErrorMenu", "BlockSetInstrMenu", "BlockReportMenu",
    "SpeedButton9",    "SpeedButton10", "SpeedButton11",  "SpeedButton15"};

// The chart commands: disabled until a data log file has been opened, enabled from then on.
inline constexpr std::array<std::string_view, 17> kGraphCommandControls = {
    "SpeedButton5",    "SpeedButton6",    "SpeedButton7",     "SpeedButton13",
    "CursorButton",    "SpeedButton18",   "GraphTypeBox",     "FileRenameMenu",
    "FileTxtMakeMenu", "GraphSetMenu",    "GraphSetTimeMenu", "GraphSetkaMenu",
    "GraphColorMenu",  "GraphCursorMenu", "GraphPreviewMenu", "GraphTypeSelectMenu",
    "GraphType1Menu"};
// GraphType2Menu belongs to the same group; kept apart so the array above stays readable.
inline constexpr std::string_view kGraphType2Control = "GraphType2Menu";

inline constexpr int kMinMainWidth = 640;
inline constexpr int kMinMainHeight = 480;

bool WindowTooSmall(int width, int height);

struct Size {
  int width = 0;
  int height = 0;
};
struct Point {
  int x = 0;
  int y = 0;
};

// The work area beside the tool bar and the window frame.
Size ScrollBoxSize(int clientWidth, int clientHeight);
// The offset that centres `inner` in `outer`; a negative free space centres towards the top left.
Point CentreIn(Size outer, Size inner);

// The top left corner of a window of outer size `window` centred on a screen's free area that
// starts at `origin`. A window larger than the area keeps its caption inside it.
Point CentredOnScreen(Point origin, Size area, Size window);

// graphMode for an item of the graph type list: 0 for the first item, 1 for any other.
int GraphModeForItem(int item);

// Of the files dropped on the main window, the data log file to open: the first with the
// extension ".dat" (any case; a bare ".dat" is a hidden file without one); none when no such
// file is among them.
std::optional<std::string> DroppedDataFile(const std::vector<std::string>& files);

// The caption of the main window: the program title, and " - " and the file while one is open.
std::string MainCaption(std::string_view appTitle, std::string_view openFile);

}  // namespace orv
