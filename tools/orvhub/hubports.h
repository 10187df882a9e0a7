#pragma once
// The COM ports as orv-hub --list-ports prints them.

#include <string>
#include <vector>

#include "link/comports.h"

namespace orv::hub {

// One line per COM number that reaches a device: "COM3  /dev/ttyUSB0  FT232R USB UART", with
// the adapter's stable name after it when it has one. `devices` element 0 is COM1.
std::string PortListText(const std::vector<ComPortDevice>& devices);

}  // namespace orv::hub
