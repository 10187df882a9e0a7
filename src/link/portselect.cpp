/*
 * SetCommPort opens one chosen port at a fixed speed, reports why it failed, and passes the
 * outcome to the menu callback. Autodetect closes the driver and then tries COM1..COM8 in turn. It
 * records each row's state and stops at the first port that gives back any byte, leaving that port
 * open.
 */
#include "link/portselect.h"

// Opening the chosen COM port with its time-outs, searching COM1..COM8 for the ECU, and the
// messages when a port cannot be used.

#include <string>
#include <vector>

#include "common/catalogue.h"
#include "link/portdriver.h"

namespace orv {

namespace {
constexpr std::uint32_t kLineSpeed = 38400;
}  // namespace

std::string PermissionRemedy(const ConnectError& error) {
  // The group fills two of the message's arguments.
  return MsgFormat(msgErrPortPermission, {error.device, error.group, error.group});
}

void SelectNPort(PortDriver& port, int k) {
  // k = 0 selects COM1.
  port.SetPortAdr(ComNumber(k));
}

void ApplyTimeouts(PortDriver& port, int inputTimeoutMs) {
  port.SetInputTimeout(static_cast<std::uint32_t>(inputTimeoutMs));
  // For example, an input time-out of 200 ms gives 100 ms for output.
  port.SetOutputTimeout(static_cast<std::uint16_t>(inputTimeoutMs / 2));
}

bool SetCommPort(PortDriver& port, int k, int inputTimeoutMs, MessageBoxes& boxes,
                 const std::function<void(bool)>& menuKeysOnOff) {
  SelectNPort(port, k);
  port.SetBaudRateValue(kLineSpeed);
  ApplyTimeouts(port, inputTimeoutMs);
  // Each call raises the pause count, and nothing here lowers it.
  port.PausePolling();
  if (port.Connect()) {
    menuKeysOnOff(true);
    return true;
  }
  // For k = 2 the message names port 3.
  std::string body = MsgFormat(msgErrPortUnavailable, {std::int64_t{ComNumber(k)}});
  if (port.LastConnectError().why == ConnectFailure::Permission)
    body += "\n" + PermissionRemedy(port.LastConnectError());
  boxes.Show(body, Msg(msgErrPortOpen), MsgStyle::ErrorSystemModal);
  menuKeysOnOff(false);
  return false;
}

AutodetectResult Autodetect(PortDriver& port, std::span<const std::uint8_t> probe,
                            std::size_t replyBytes,
                            const std::function<void(int port, ProbeState)>& onRow) {
  AutodetectResult result;
  std::vector<std::uint8_t> answer(replyBytes);
  // A port left open by an earlier choice would keep its number and answer for every row.
  port.Disconnect();
  for (int n = 1; n <= kAutodetectPorts; ++n) {
    auto set = [&](ProbeState state) {
      result.rows[static_cast<std::size_t>(n - 1)] = state;
      if (onRow) onRow(n, state);
    };
    set(ProbeState::Testing);
    port.SetPortAdr(n);
    port.SetBaudRateValue(kLineSpeed);
    if (!port.Connect()) {
      if (port.LastConnectError().why == ConnectFailure::Permission) {
        // Only the first refused port is kept, so the remedy names one device.
        if (result.denied.why == ConnectFailure::None) result.denied = port.LastConnectError();
        set(ProbeState::NoPermission);
      } else {
        set(ProbeState::NotExisting);
      }
      // SetPortAdr is ignored while connected, so the driver must be closed before the next number
      // is set.
      port.Disconnect();
      continue;
    }
    const bool written = port.SendData(probe.data(), static_cast<std::uint32_t>(probe.size())) != 0;
    // A failed write skips the read. Either case, or no byte within the input time-out, counts as
    // no ECU.
    if (!written || port.ReadData(answer.data(), static_cast<std::uint32_t>(answer.size())) == 0) {
      set(ProbeState::NotConnected);
      port.Disconnect();
      continue;
    }
    set(ProbeState::Connected);
    result.foundPort = n;
    // Leaving the loop here keeps the port open for the exchanges that follow.
    break;
  }
  return result;
}

}  // namespace orv
