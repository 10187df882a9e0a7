#pragma once
// The engine setup: the governor mode (torque mode or all-speed governor) and the ECU's CAN
// node number. The window polls once a second; a mode change the user asks for is carried out
// by the next poll, and the ECU's answer is reported in a dialog. None of these requests opens
// the link-lost window: a failure shows a placeholder and the next poll tries again.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orv {

class Exchange;

// Only block versions below 200 and from 510 to 549 know the governor mode commands.
bool GovernorModeSupported(std::uint16_t blockVersion);

enum class EngineMode { NotSupported, Torque, AllSpeed };

// "Not supported", "Torque Mode (default)" or "All Speed Governor".
std::string_view EngineModeText(EngineMode mode);
// "Current CANID = " and the id in decimal, or "Current CANID = ?" when it could not be read.
std::string CanIdText(std::optional<std::uint8_t> id);

// The dialog texts after a mode switch: the ECU took the mode, or kept the one in force.
inline constexpr std::string_view kModeSwitchDone = "Mode Switch successfully";
inline constexpr std::string_view kModeSwitchRefused =
    "Mode Switch not possible - stop engine end retry";

// What the window shows after (or during) a poll.
struct EngineSetupView {
  std::optional<std::uint8_t> canId;  // empty: the CAN node could not be read
  bool canTo0Enabled = false;
  bool canTo1Enabled = false;
  EngineMode mode = EngineMode::NotSupported;
  bool toTorqueEnabled = false;
  bool toSpeedEnabled = false;
};

class EngineSetup {
 public:
  // Called with a mode switch's result text; returns when the user has closed the dialog.
  using Notice = std::function<void(std::string_view text)>;

  explicit EngineSetup(Exchange& exchange) : exchange_(exchange) {}

  // The window opens: no switch is pending, the mode counts as torque mode until read.
  void Reset();

  void RequestTorque() { toTorque_ = true; }
  void RequestSpeed() { toSpeed_ = true; }
  bool TorquePending() const { return toTorque_; }
  bool SpeedPending() const { return toSpeed_; }

  // One poll: CAN node, identification, a pending mode switch (reported through `notice`,
  // which sees View() as it stands then), the mode in force. View() holds the result.
  void Poll(const Notice& notice);

  // Sets the ECU's CAN node to n (0 or 1): an unlocking request, then the new number. False
  // when the unlocking request failed and the number was not sent. The answer to the second
  // request is not examined; the next poll shows the node the ECU reports.
  bool SetCanNode(std::uint8_t n);

  const EngineSetupView& View() const { return view_; }
  // The mode byte last read (0 torque mode); 0 until a read succeeded.
  std::uint8_t CurrentMode() const { return currentMode_; }

 private:
  void ReadCanNode();
  void ShowMode(std::uint8_t modeByte);

  Exchange& exchange_;
  EngineSetupView view_;
  std::uint8_t currentMode_ = 0;
  bool toTorque_ = false;
  bool toSpeed_ = false;
};

}  // namespace orv
