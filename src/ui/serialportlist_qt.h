#pragma once
// The serial ports of this machine as the toolkit finds them (udev or sysfs): USB and CDC
// adapters with their stable names under /dev/serial/by-id, and the built-in ports that have a
// UART behind them. The toolkit already leaves out ttyS nodes without hardware.

#include <filesystem>
#include <vector>

#include "link/serialports.h"

namespace orv {

class QtSerialPortList final : public SerialPortList {
 public:
  // `byIdDir`: where the stable names of adapters are looked up.
  explicit QtSerialPortList(std::filesystem::path byIdDir = "/dev/serial/by-id")
      : byIdDir_(std::move(byIdDir)) {}

  std::vector<SerialPortEntry> Present() override;

 private:
  std::filesystem::path byIdDir_;
};

}  // namespace orv
