#include "ecu/instruments.h"

#include "common/catalogue.h"
#include "link/exchange.h"

namespace orv {

namespace {

constexpr std::uint8_t kFamily = 0x09;
constexpr std::uint8_t kStatus = 0x09;
constexpr std::uint8_t kGaugeCommand = 0x88;    // tachometer, thermometer, end
constexpr std::uint8_t kSettingCommand = 0x89;  // idle speed, speed limit
constexpr unsigned kGaugeReply = 1;             // status only
constexpr unsigned kSettingReply = 4;           // status, checksum, the value in force

}  // namespace

int InstrumentCount(bool speedLimitEnabled) {
  return speedLimitEnabled ? kInstrumentKinds : kInstrumentKinds - 1;
}

std::vector<std::u16string> InstrumentNames(bool speedLimitEnabled) {
  std::vector<std::u16string> names;
  for (int i = 0; i < MsgArraySize(msgInstrName); ++i)
    names.push_back(MsgWide(static_cast<MsgKey>(msgInstrName + i)));
  if (speedLimitEnabled) names.push_back(MsgWide(msgInstrMaxSpeed));
  return names;
}

std::u16string InstrumentHint(int index) {
  switch (index) {
    case kInstrTachometer:
      return MsgWide(msgInstrHintRpm);
    case kInstrThermometer:
      return MsgWide(msgInstrHintTemp);
    case kInstrIdleSpeed:
      return MsgWide(msgInstrHintIdle);
    case kInstrSpeedLimit:
      return MsgWide(msgInstrHintMaxSpeed);
    default:
      return {};
  }
}

int InstrumentStep(int index) {
  switch (index) {
    case kInstrTachometer:
      return -20;
    case kInstrThermometer:
      return 1;
    case kInstrIdleSpeed:
    case kInstrSpeedLimit:
      return 10;
    default:
      return 0;
  }
}

bool InstrumentShowsValue(int index) {
  return index == kInstrIdleSpeed || index == kInstrSpeedLimit;
}

std::vector<InstrumentRequest> InstrumentStepRequests(int index, int delta) {
  const auto [lo, hi] = Exchange::Le16(delta);
  switch (index) {
    case kInstrTachometer:
      return {{{kFamily, kGaugeCommand, 0x01, lo, hi}, kGaugeReply}};
    case kInstrThermometer:
      // The gauge takes the same signed byte twice, once in each argument byte.
      return {{{kFamily, kGaugeCommand, 0x03, 0x00, lo}, kGaugeReply},
              {{kFamily, kGaugeCommand, 0x04, lo, 0x00}, kGaugeReply}};
    case kInstrIdleSpeed:
      return {{{kFamily, kSettingCommand, 0x00, lo, hi}, kSettingReply}};
    case kInstrSpeedLimit:
      return {{{kFamily, kSettingCommand, 0x01, lo, hi}, kSettingReply}};
    default:
      return {};
  }
}

InstrumentRequest EndCalibrationRequest() {
  return {{kFamily, kGaugeCommand, 0x00, 0x00, 0x00}, kGaugeReply};
}

InstrumentCalibration::InstrumentCalibration(Exchange& exchange, int& instrumentIndex,
                                             bool speedLimitEnabled)
    : exchange_(exchange),
      instrumentIndex_(instrumentIndex),
      speedLimitEnabled_(speedLimitEnabled) {}

int InstrumentCalibration::Index() const {
  return instrumentIndex_ >= 0 && instrumentIndex_ < Count() ? instrumentIndex_ : 0;
}

bool InstrumentCalibration::Choose(int index) {
  if (index < 0 || index >= Count()) return false;
  instrumentIndex_ = index;
  counter_ = 0;
  return SendDat(0);
}

bool InstrumentCalibration::Up() {
  ++counter_;
  return SendDat(Step());
}

bool InstrumentCalibration::Down() {
  --counter_;
  return SendDat(-Step());
}

bool InstrumentCalibration::SendDat(int delta) {
  const int index = Index();
  if (!Send(InstrumentStepRequests(index, delta))) return false;
  if (InstrumentShowsValue(index)) lastValue_ = exchange_.D16(0);
  return true;
}

bool InstrumentCalibration::End() {
  if (exchange_.LinkLostShown) {
    exchange_.CloseLinkLostWindow();
    return false;
  }
  return Send({EndCalibrationRequest()});
}

bool InstrumentCalibration::Send(const std::vector<InstrumentRequest>& requests) {
  for (const InstrumentRequest& r : requests) {
    const auto& b = r.bytes;
    exchange_.SetRequest(b[0], b[1], b[2], b[3], b[4]);
    // A failed request ends the step: the thermometer's second half is not sent.
    if (!exchange_.ComSendReceive(6, r.count, kStatus, 0, true)) return false;
  }
  return true;
}

}  // namespace orv
