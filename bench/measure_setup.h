#pragma once
// What the measurement benchmarks share: the simulator's terminal opened the way the program
// opens a chosen port, and the channels of the shipped list the settings pick.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/services.h"
#include "common/settings.h"
#include "link/portselect.h"
#include "lists/paramlist.h"
#include "ui/commportdriver_qt.h"

#ifndef ORV_SHIPPED_LST_DIR
#error "ORV_SHIPPED_LST_DIR must name the folder of the built shipped lists"
#endif

namespace orv::bench {

// Sets the port up as the program does once the user's port is chosen; false with `why`.
inline bool OpenLikeTheProgram(TCommPortDriver& port, const Settings& settings, MessageBoxes& boxes,
                               std::string& why) {
  port.SetOutBufSize(128);
  port.SetPollingDelay(5);
  port.SetOutputTimeout(0);
  if (SetCommPort(port, 0, settings.inputTimeoutMs, boxes, [](bool) {})) return true;
  why = "cannot open the simulator's terminal";
  return false;
}

// The shipped list Ver_520.lst into `list`, and its first channels by the channel count;
// false with `why`.
inline bool ShippedChannels(const Settings& settings, MessageBoxes& boxes, ParamList& list,
                            std::vector<TDataClass>& channels, std::string& why) {
  const auto path = std::filesystem::path(ORV_SHIPPED_LST_DIR) / "Ver_520.lst";
  if (ReadLstFile(path, list, settings.channelCount, boxes) != LstRead::Loaded) {
    why = "cannot read " + path.string();
    return false;
  }
  const auto n = static_cast<std::size_t>(std::clamp(settings.channelCount, 1, kMaxChannels));
  channels.assign(list.channels.begin(), list.channels.begin() + n);
  return true;
}

}  // namespace orv::bench
