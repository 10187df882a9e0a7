/*
 * Drives instrument calibration over the exchange. InstrumentCalibration holds a reference to the
 * caller's selected instrument index: Choose sends a zero step for a newly chosen instrument, Up
 * and Down send plus or minus that instrument's step, and End sends the closing request.
 * InstrumentStepRequests builds each step as one request, or two for the thermometer, and Send
 * stops at the first failure. For idle speed and speed limit the reply word is kept as the value
 * shown.
 */
#include "ecu/instruments.h"

// Instrument calibration: the instrument names, hints and steps, and the requests that start,
// step and end a calibration.

#include "common/catalogue.h"
#include "link/exchange.h"

namespace orv {

int InstrumentCount(bool speedLimitEnabled) {
  // One kind fewer when the speed limit is disabled, matching InstrumentNames, which appends the
  // max-speed name only then.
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

// Step size per instrument; an unknown index gives 0, and its step requests are empty as well.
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

// Only these two keep their reply word in SendDat; the others' replies are ignored.
bool InstrumentShowsValue(int index) {
  return index == kInstrIdleSpeed || index == kInstrSpeedLimit;
}

std::vector<InstrumentRequest> InstrumentStepRequests(int index, int delta) {
  switch (index) {
    case kInstrTachometer:
      return {TachometerCalibration(delta)};
    case kInstrThermometer: {
      // The thermometer step is a pair of requests, sent in order by Send.
      const auto pair = ThermometerCalibration(delta);
      return {pair.begin(), pair.end()};
    }
    case kInstrIdleSpeed:
      return {IdleSpeedCalibration(delta)};
    case kInstrSpeedLimit:
      return {SpeedLimitCalibration(delta)};
    default:
      return {};
  }
}

InstrumentRequest EndCalibrationRequest() {
  return EndCalibration();
}

InstrumentCalibration::InstrumentCalibration(Exchange& exchange, int& instrumentIndex,
                                             bool speedLimitEnabled)
    : exchange_(exchange),
      instrumentIndex_(instrumentIndex),
      speedLimitEnabled_(speedLimitEnabled) {}

int InstrumentCalibration::Index() const {
  // An out-of-range shared index falls back to instrument 0 without being written back.
  return instrumentIndex_ >= 0 && instrumentIndex_ < Count() ? instrumentIndex_ : 0;
}

bool InstrumentCalibration::Choose(int index) {
  if (index < 0 || index >= Count()) return false;
  // Written through the reference, so the caller's index follows the choice; the counter restarts
  // at 0.
  instrumentIndex_ = index;
  counter_ = 0;
  return SendDat(0);
}

bool InstrumentCalibration::Up() {
  // The counter moves even when the request then fails.
  ++counter_;
  return SendDat(Step());
}

bool InstrumentCalibration::Down() {
  --counter_;
  return SendDat(-Step());
}

bool InstrumentCalibration::SendDat(int delta) {
  const int index = Index();
  const std::optional<std::uint16_t> word = Send(InstrumentStepRequests(index, delta));
  if (!word) return false;
  // Only a successful reply replaces lastValue_; a failure leaves the previous value.
  if (InstrumentShowsValue(index)) lastValue_ = *word;
  return true;
}

bool InstrumentCalibration::End() {
  // While the link-lost window is showing, End closes it, sends nothing and returns false.
  if (exchange_.LinkLostShown) {
    exchange_.CloseLinkLostWindow();
    return false;
  }
  return Send({EndCalibrationRequest()}).has_value();
}

std::optional<std::uint16_t> InstrumentCalibration::Send(
    const std::vector<InstrumentRequest>& requests) {
  // With no requests the loop does not run and Send reports success with word 0.
  std::uint16_t lastWord = 0;
  for (const InstrumentRequest& r : requests) {
    const std::optional<std::uint16_t> word = SendCalibration(exchange_, r);
    // A failed request ends the step: the thermometer's second half is not sent.
    if (!word) return std::nullopt;
    lastWord = *word;
  }
  return lastWord;
}

}  // namespace orv
