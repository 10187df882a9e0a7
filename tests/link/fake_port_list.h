#pragma once
// A made-up list of the serial ports present, changed by the test between looks.

#include <vector>

#include "link/serialports.h"

namespace orv::test {

class FakePortList final : public SerialPortList {
 public:
  std::vector<SerialPortEntry> ports;
  int looks = 0;

  std::vector<SerialPortEntry> Present() override {
    ++looks;
    return ports;
  }

  static SerialPortEntry Adapter(std::string device, std::string stablePath,
                                 std::string product = {}) {
    return {std::move(device), std::move(stablePath), std::move(product), SerialPortKind::Adapter};
  }
  static SerialPortEntry BuiltIn(std::string device) {
    return {std::move(device), {}, {}, SerialPortKind::BuiltIn};
  }
  static SerialPortEntry Placeholder(std::string device) {
    return {std::move(device), {}, {}, SerialPortKind::Placeholder};
  }
};

}  // namespace orv::test
