#pragma once
// COM numbers for the serial ports the machine has, as the desktop the program comes from gives
// them: each USB adapter gets the lowest free number the first time it is seen and keeps it in
// any socket, remembered as the link ports/comN to the adapter's stable name. The port lists
// show what is behind each number.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "link/serialports.h"

namespace orv {

// Adapters are given COM1..COM12, the numbers the port list offers.
inline constexpr int kNumberedComPorts = 12;

// What a COM number reaches now.
struct ComPortDevice {
  std::string device;      // the device file (links followed); empty when nothing is there
  std::string stablePath;  // the adapter's stable name, when the port list knows the device
  std::string product;     // what the device calls itself, when the port list knows it

  bool Present() const { return !device.empty(); }
};

// Gives every adapter of `present` that no link in userDir/ports names yet the lowest free COM
// number, as the link ports/comN to its stable name (else its device file). A number is free
// when it has no link (the user's or an earlier one, whether it leads anywhere or not) and is
// not a built-in port with hardware behind /dev/ttyS<N-1>. Links already there are never changed
// or removed. New adapters are numbered in the order of their names, so the outcome does not
// depend on the order of the list. Returns the numbers given, lowest first.
std::vector<int> NumberNewAdapters(const std::filesystem::path& userDir,
                                   const std::vector<SerialPortEntry>& present);

// What COM`port` reaches: the device its link leads to, else a built-in port with hardware
// behind it; nothing for a number outside 1..16.
ComPortDevice DescribeComPort(const std::filesystem::path& userDir,
                              const std::vector<SerialPortEntry>& present, int port);

// The device as a port list shows it beside "COMn": "FT232R USB UART (/dev/ttyUSB0)",
// "/dev/pts/3", or "No device.".
std::string ComPortDeviceText(const ComPortDevice& device);

// The ports of this machine for the port lists.
class ComPorts {
 public:
  // Without a list nothing is numbered, and only links name devices.
  void SetList(std::unique_ptr<SerialPortList> list) { list_ = std::move(list); }

  // Looks at the ports present, numbers the adapters not seen before (when `userDir` is known),
  // and tells what is behind COM1..COM12 (element 0 is COM1).
  std::vector<ComPortDevice> Survey(const std::filesystem::path& userDir);

 private:
  std::unique_ptr<SerialPortList> list_;
};

}  // namespace orv
