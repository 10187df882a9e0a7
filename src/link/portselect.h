#pragma once
// Turning the stored port choice into an open link: a port the user named, or the first of
// COM1..COM8 on which the ECU answers the identification request.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "base/services.h"
#include "link/portdriver.h"

namespace orv {

// The stored port choice is an item of the port list: "Network", "Autodetect COM", then one
// item per serial port, COM1 first. A port is named by its COM number n; the driver's port
// routines take k = n - 1, as the driver's port address is n.
inline constexpr int kSelectNetwork = 0;
inline constexpr int kSelectAutodetect = 1;
inline constexpr int kSelectFirstCom = 2;
inline constexpr int kSelectableComPorts = 12;
inline constexpr int kPortSelections = kSelectFirstCom + kSelectableComPorts;

// k of the port a selection names: 0 for the first port item (COM1).
constexpr int PortIndexOfSelection(int selection) {
  return selection - kSelectFirstCom;
}
// The COM number, and the driver's port address, of port k.
constexpr int ComNumber(int k) {
  return k + 1;
}

// The line that tells a user without the right to open a device how to get it.
std::string PermissionRemedy(const ConnectError& error);

// The driver's port becomes COM(k + 1).
void SelectNPort(PortDriver& port, int k);

// The line time-outs of a port: the user's input time-out, and half of it for output.
void ApplyTimeouts(PortDriver& port, int inputTimeoutMs);

// Opens COM(k + 1) at 38400 baud with the user's input time-out (and half of it for output).
// The polling is paused for good, so no byte of a reply is lost between request and read.
// On failure tells the user which port could not be opened, and for a device this user may
// not open, which device and how to get the right. `menuKeysOnOff` gets the outcome.
bool SetCommPort(PortDriver& port, int k, int inputTimeoutMs, MessageBoxes& boxes,
                 const std::function<void(bool)>& menuKeysOnOff);

inline constexpr int kAutodetectPorts = 8;

enum class ProbeState {
  NotTested,     // greyed, "Not tested."
  Testing,       // question mark while the port is tried
  NotExisting,   // stop sign, "Not existing."
  NoPermission,  // stop sign, "Existing, but no permission to open."
  NotConnected,  // question mark, "Existing, but not connected to ECU."
  Connected,     // check mark, "Connected to ECU"
};

struct AutodetectResult {
  std::array<ProbeState, kAutodetectPorts> rows{};
  int foundPort = 0;    // 1..8, or 0 when no port answered
  ConnectError denied;  // the first port this user may not open; `why` None when there was none
};

// Probes COM1..COM8 in order: sends the `probe` bytes as they are (the ECU's identification
// request, checksum included) and reads at most `replyBytes` of the answer. Stops at the first
// port that answers with at least one byte; that port stays open. `onRow` sees each row as it
// changes.
AutodetectResult Autodetect(PortDriver& port, std::span<const std::uint8_t> probe,
                            std::size_t replyBytes,
                            const std::function<void(int port, ProbeState)>& onRow);

}  // namespace orv
