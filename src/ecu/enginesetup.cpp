#include "ecu/enginesetup.h"

#include "common/catalogue.h"
#include "link/exchange.h"

namespace orv {

namespace {
constexpr std::uint8_t kDiag = 0x09;
constexpr std::uint8_t kCanStatus = 0x03;
constexpr int kRequestLength = 6;
}  // namespace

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
  exchange_.SetRequest(kDiag, 0x81, 0x01, 0x00, 0x00);
  if (exchange_.ComSendReceive(kRequestLength, 6, kDiag, 0, false)) {
    const std::uint8_t id = exchange_.D(1);
    view_.canId = id;
    view_.canTo0Enabled = id != 0;
    view_.canTo1Enabled = id != 1;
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

  exchange_.SetRequest(kDiag, 0x80, 0x00, 0x00, 0x00);
  if (!exchange_.ComSendReceive(kRequestLength, 10, kDiag, 0, false)) return;
  // Pending switches wait for an ECU that knows the mode commands.
  if (!GovernorModeSupported(exchange_.D16(0))) return;

  if (toTorque_ || toSpeed_) {
    // Torque mode is the safe default, so it wins when both were asked for.
    const std::uint8_t m = toTorque_ ? 0 : 1;
    toTorque_ = false;
    toSpeed_ = false;
    exchange_.SetRequest(kDiag, 0x89, 0x03, m, 0x00);
    if (!exchange_.ComSendReceive(kRequestLength, 3, kDiag, 0, false)) return;
    const bool switched = exchange_.D(0) == m;
    if (notice) notice(switched ? kModeSwitchDone : kModeSwitchRefused);
  }

  exchange_.SetRequest(kDiag, 0x89, 0x02, 0x00, 0x00);
  if (!exchange_.ComSendReceive(kRequestLength, 3, kDiag, 0, false)) return;
  ShowMode(exchange_.D(0));
}

bool EngineSetup::SetCanNode(std::uint8_t n) {
  exchange_.SetRequest(0x03, 0x90, 0xF6, 0x00, 0x00);
  if (!exchange_.ComSendReceive(kRequestLength, 1, kCanStatus, 0, false)) return false;
  exchange_.SetRequest(0x05, n, 0x00, 0xFF, 0x00);
  exchange_.ComSendReceive(kRequestLength, 6, kCanStatus, 0, false);
  return true;
}

}  // namespace orv
