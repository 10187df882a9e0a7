// orv-hub --list-ports: one line per COM number that reaches a device.

#include "orvhub/hubports.h"

#include <gtest/gtest.h>

namespace orv::hub {
namespace {

TEST(HubPortList, OneLinePerPortWithADevice) {
  std::vector<ComPortDevice> devices(12);
  devices[0] = {"/dev/pts/3", "", ""};
  devices[2] = {"/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI-if00", "FT232R USB UART"};
  EXPECT_EQ(PortListText(devices),
            "COM1   /dev/pts/3\n"
            "COM3   /dev/ttyUSB0  FT232R USB UART  /dev/serial/by-id/usb-FTDI-if00\n");
  EXPECT_EQ(PortListText(std::vector<ComPortDevice>(12)), "No serial ports.\n");
}

}  // namespace
}  // namespace orv::hub
