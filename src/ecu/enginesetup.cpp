#include "ecu/enginesetup.h"

// The engine setup's rules: the governor mode and CAN node texts, the once-a-second poll, and the
// mode and node changes sent to the ECU.

#include "common/catalogue.h"
#include "ecu/ecucommands.h"
#include "link/exchange.h"

namespace orv {

bool GovernorModeSupported(std::uint16_t blockVersion) {
  return blockVersion < 200 || (blockVersion >= 510 && blockVersion < 550);
}

std::string_view EngineModeText(EngineMode mode) {
  switch (mode) {
    case EngineMode::Torque:
      return Msg(msgModeTorque);
    case EngineMode::AllSpeed:
      return Msg(msgModeAllSpeed);
    case EngineMode::NotSupported:
      break;
  }
  return Msg(msgModeNotSupported);
}

std::string CanIdText(std::optional<std::uint8_t> id) {
  std::string text = "Current CANID = ";
  text += id ? std::to_string(*id) : std::string("?");
  return text;
}

void EngineSetup::Reset() {
  currentMode_ = 0;
  toTorque_ = false;
  toSpeed_ = false;
}

void EngineSetup::ReadCanNode() {
  if (const std::optional<std::uint8_t> id = AskCanNode(exchange_)) {
    view_.canId = id;
    view_.canTo0Enabled = *id != 0;
    view_.canTo1Enabled = *id != 1;
  } else {
    view_.canId.reset();
    view_.canTo0Enabled = false;
    view_.canTo1Enabled = false;
  }
}

void EngineSetup::ShowMode(std::uint8_t modeByte) {
  currentMode_ = modeByte;
  const bool torque = modeByte == 0;
  view_.mode = torque ? EngineMode::Torque : EngineMode::AllSpeed;
  // Only the switch to the other mode makes sense.
  view_.toTorqueEnabled = !torque;
  view_.toSpeedEnabled = torque;
}

void EngineSetup::Poll(const Notice& notice) {
  view_.mode = EngineMode::NotSupported;
  view_.toTorqueEnabled = false;
  view_.toSpeedEnabled = false;

  ReadCanNode();
  // No line to the ECU at all: one box is enough for this poll.
  if (exchange_.TransferFailed()) return;

  const std::optional<Identification> id = AskIdentification(exchange_, false);
  if (!id) return;
  // Pending switches wait for an ECU that knows the mode commands.
  if (!GovernorModeSupported(id->BlockVersion())) return;

  if (toTorque_ || toSpeed_) {
    // Torque mode is the safe default, so it wins when both were asked for.
    const std::uint8_t m = toTorque_ ? 0 : 1;
    toTorque_ = false;
    toSpeed_ = false;
    const std::optional<std::uint8_t> inForce = SwitchGovernorMode(exchange_, m);
    if (!inForce) return;
    const bool switched = *inForce == m;
    if (notice) notice(switched ? kModeSwitchDone : kModeSwitchRefused);
  }

  const std::optional<std::uint8_t> mode = AskGovernorMode(exchange_);
  if (!mode) return;
  ShowMode(*mode);
}

bool EngineSetup::SetCanNode(std::uint8_t n) {
  return WriteCanNode(exchange_, n);
}

}  // namespace orv
