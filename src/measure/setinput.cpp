/*
 * Builds the texts and tool tips of the data input setup's lists, maps stored values to list
 * items, and applies the controls' choice on OK. Each index is checked against its table before it
 * is stored, so an unselected control (-1) leaves its setting unchanged. The channel part runs
 * only when channels are shown and a count is selected: it stores the count, updates the slots,
 * calls MakeMassiv and saves the list.
 */
#include "measure/setinput.h"

// The data input setup's rules: the texts of its lists, the rows shown, and what OK keeps.

#include <algorithm>

#include "common/catalogue.h"
#include "common/settings.h"

namespace orv {

namespace {

constexpr int kTimeoutStepMs = 10;

bool InRange(int value, int count) {
  return value >= 0 && value < count;
}

}  // namespace

std::vector<std::string> CommPortItems() {
  std::vector<std::string> items{std::string(Msg(msgInNetwork)), std::string(Msg(msgInAutodetect))};
  for (int selection = kSelectFirstCom; selection < kPortSelections; ++selection)
    items.push_back("COM" + std::to_string(ComNumber(PortIndexOfSelection(selection))));
  return items;
}

std::vector<std::string> CommPortTips(const std::vector<ComPortDevice>& devices) {
  // The kSelectFirstCom empty tips line up with the leading non-COM items, so each tip index
  // matches its item in CommPortItems.
  std::vector<std::string> tips(kSelectFirstCom);
  for (int selection = kSelectFirstCom; selection < kPortSelections; ++selection) {
    const auto k = static_cast<std::size_t>(PortIndexOfSelection(selection));
    // A port past the end of `devices` gets the text of an empty ComPortDevice.
    tips.push_back(ComPortDeviceText(k < devices.size() ? devices[k] : ComPortDevice{}));
  }
  return tips;
}

std::vector<std::string> SampleRateItems() {
  std::vector<std::string> items;
  for (int ms : kSampleRatesMs)
    items.push_back(std::to_string(ms));
  return items;
}

std::vector<std::string> LogLimitItems() {
  std::vector<std::string> items{std::string(Msg(msgUnlimited))};
  // Starts at 1 because item 0 is the "Unlimited" text, so item index still equals table index.
  for (std::size_t i = 1; i < kLogLimitsMin.size(); ++i)
    items.push_back(MsgFormat(msgMinutesFmt, {std::int64_t{kLogLimitsMin[i]}}));
  return items;
}

std::vector<std::string> ChannelCountItems() {
  std::vector<std::string> items;
  for (int n = 1; n <= kMaxChannels; ++n)
    items.push_back(std::to_string(n));
  return items;
}

std::string ChannelItemText(const TDataClass& p) {
  return p.Name + "  (" + p.Label + ")";
}

std::string DelayText(int ms) {
  return std::to_string(ms) + std::string(Msg(msgMsUnit));
}

int SnapTimeout(int ms) {
  const int clamped = std::clamp(ms, kMinInputTimeoutMs, kMaxInputTimeoutMs);
  // Rounds to the nearest step after clamping: 127 gives (127+5)/10*10 = 130, while 124 gives 120.
  return (clamped + kTimeoutStepMs / 2) / kTimeoutStepMs * kTimeoutStepMs;
}

int ShownChannelRows(int countIndex) {
  // Item index 2 shows 3 rows; -1 or an index past kMaxChannels shows none.
  return InRange(countIndex, kMaxChannels) ? countIndex + 1 : 0;
}

int ItemFor(int value, int itemCount) {
  return InRange(value, itemCount) ? value : -1;
}

bool ApplyInputChoice(const InputChoice& choice, Settings& settings, ParamList& list,
                      const AppFolders& folders, MessageBoxes& boxes) {
  auto keep = [](std::int32_t& field, int value, int count) {
    if (InRange(value, count)) field = value;
  };
  keep(settings.sampleRateIndex, choice.sampleRateIndex, static_cast<int>(kSampleRatesMs.size()));
  keep(settings.logLimitIndex, choice.logLimitIndex, static_cast<int>(kLogLimitsMin.size()));
  keep(settings.portSelection, choice.portSelection, kPortItems);
  // Always stored, unlike the other settings, because SnapTimeout brings any value into range.
  settings.inputTimeoutMs = SnapTimeout(choice.inputTimeoutMs);
  keep(settings.units, choice.units, 2);
  keep(settings.fileNaming, choice.fileNaming, 2);

  if (!choice.channelsShown) return true;
  const int count = ShownChannelRows(choice.channelCountIndex);
  // With no count selected, the count, the slots and the saved list stay as they were, and OK
  // still succeeds.
  if (count == 0) return true;
  settings.channelCount = count;
  const int params = static_cast<int>(list.params.size());
  // A channel without a valid choice keeps its parameter: the saved list must name one for every
  // slot, or it would not load again.
  for (int i = 0; i < count; ++i)
    keep(list.SlotParam[static_cast<std::size_t>(i)],
         choice.channelItems[static_cast<std::size_t>(i)], params);
  MakeMassiv(list, count);
  return SaveLst(list, folders, boxes);
}

}  // namespace orv
