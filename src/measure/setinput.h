#pragma once
// The data input setup without its window: the texts of its lists, the time-out label, which
// channel rows a channel count shows, and what OK keeps of the user's choice.

#include <array>
#include <string>
#include <vector>

#include "link/comports.h"
#include "link/portselect.h"
#include "lists/paramlist.h"

namespace orv {

struct AppFolders;
struct Settings;

// "Network", "Autodetect COM", then "COM1".."COM12": item index = portSelection.
inline constexpr int kPortItems = kPortSelections;

std::vector<std::string> CommPortItems();
// The tool tip of each item of CommPortItems: empty for "Network" and "Autodetect COM", then
// the device behind COM1..COM12 (`devices` element 0 is COM1; a missing element: no device).
std::vector<std::string> CommPortTips(const std::vector<ComPortDevice>& devices);
// The sample rates in milliseconds, without a unit.
std::vector<std::string> SampleRateItems();
// "Unlimited", then the limits in minutes ("1 min." .. "60 min.").
std::vector<std::string> LogLimitItems();
// "1".."15": item index + 1 channels.
std::vector<std::string> ChannelCountItems();
// One item of a channel list: Name, two blanks, the Label in parentheses. Windows-1252 bytes,
// like the list's own texts.
std::string ChannelItemText(const TDataClass& p);
// The time-out as shown beside the track bar, e.g. "120ms ".
std::string DelayText(int ms);
// A track bar position as a time-out: 10..300 ms in steps of 10.
int SnapTimeout(int ms);
// The channel rows shown for a selected item of the channel count list; 0 when none is selected.
int ShownChannelRows(int countIndex);
// The item to select for a stored value: the value itself, or -1 (none) when no such item exists.
int ItemFor(int value, int itemCount);

// What the controls hold when OK is pressed; -1 means no item selected or no radio button set.
struct InputChoice {
  int sampleRateIndex = -1;
  int logLimitIndex = -1;
  int portSelection = -1;
  int inputTimeoutMs = 0;
  int units = -1;
  int fileNaming = -1;
  // The channel section is there only when a parameter list was loaded.
  bool channelsShown = false;
  int channelCountIndex = -1;
  std::array<int, kListSlots> channelItems{};  // the selected item of each channel list
};

// OK: stores the settings the controls hold; a control without a valid selection leaves its
// setting as it was, so nothing later reads outside the tables. With the channel section shown
// it also stores the channel count and the choice of the channels below it, rebuilds the
// channel records and writes the user's list (reporting a failure itself). Returns false only
// when the list could not be written.
bool ApplyInputChoice(const InputChoice& choice, Settings& settings, ParamList& list,
                      const AppFolders& folders, MessageBoxes& boxes);

}  // namespace orv
