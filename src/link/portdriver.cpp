/*
 * Each setter checks or clamps its property. A change while the port is open is either ignored
 * (port number, queue sizes) or stored and then passed to the concrete driver through its hook
 * (baud rate, polling period).
 */
#include "link/portdriver.h"

// The serial port's properties and their limits, common to every port driver.

#include <algorithm>

namespace orv {

namespace {
constexpr std::uint32_t kMinQueue = 128;
constexpr std::uint32_t kMaxQueue = 8192;
constexpr std::uint16_t kMinPollingDelay = 5;
}  // namespace

void PortDriver::SetPortAdr(int port) {
  if (Connected() || port < 0 || port > 16) return;
  port_ = port;
  // For example, port 3 gives "\\.\COM3". Port 0 keeps the name of the previous choice.
  if (port > 0) portName_ = "\\\\.\\COM" + std::to_string(port);
}

void PortDriver::SetBaudRateValue(std::uint32_t bps) {
  baudRate_ = bps;
  if (Connected()) LineSettingsChanged();
}

void PortDriver::SetInBufSize(std::uint32_t bytes) {
  if (Connected()) return;
  // For example, 50 becomes 128 and 10000 becomes 8192.
  inBufSize_ = std::clamp(bytes, kMinQueue, kMaxQueue);
}

void PortDriver::SetOutBufSize(std::uint32_t bytes) {
  if (Connected()) return;
  outBufSize_ = std::clamp(bytes, kMinQueue, kMaxQueue);
}

void PortDriver::SetPollingDelay(std::uint16_t ms) {
  // A delay of 0 becomes 5 ms.
  pollingDelay_ = std::max(ms, kMinPollingDelay);
  if (Connected()) PollingDelayChanged();
}

}  // namespace orv
