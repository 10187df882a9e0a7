#pragma once
// The serial ports the machine has now, as the desktop lists them: USB and CDC adapters, and
// the built-in ports that have hardware behind them. The platform layer answers with the real
// list; tests answer with a made-up one.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

enum class SerialPortKind {
  Adapter,      // a USB or CDC serial adapter (ttyUSB*, ttyACM*): numbered when first seen
  BuiltIn,      // a serial port of the machine with hardware behind it (ttyS*)
  Placeholder,  // a ttyS node the kernel keeps without hardware: not a port at all
};

struct SerialPortEntry {
  std::string device;      // the device file, e.g. /dev/ttyUSB0
  std::string stablePath;  // its name under /dev/serial/by-id, the same in any socket; or empty
  std::string product;     // what the device calls itself, e.g. "FT232R USB UART"; or empty
  SerialPortKind kind = SerialPortKind::Adapter;

  // How the adapter is known from one plugging to the next: its stable path, else its device.
  const std::string& Key() const { return stablePath.empty() ? device : stablePath; }
};

class SerialPortList {
 public:
  virtual ~SerialPortList() = default;
  // The ports present at this moment, in any order.
  virtual std::vector<SerialPortEntry> Present() = 0;
};

// The kind of a port from its device name ("ttyUSB0"), whether it sits on USB and, for a ttyS
// port, whether a UART answers behind it. Ports of other drivers count as adapters when they
// sit on USB; the rest (virtual and Bluetooth lines and the like) are not offered: false.
bool ClassifySerialPort(std::string_view name, bool onUsb, bool hardware, SerialPortKind& kind);

// The link in `byIdDir` (normally /dev/serial/by-id) that leads to `device`; empty when none.
// When several do, the first in name order, so the choice is the same every time.
std::string StableSerialPath(const std::filesystem::path& byIdDir, const std::string& device);

}  // namespace orv
