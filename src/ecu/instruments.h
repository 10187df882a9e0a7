#pragma once
// Instrument calibration: the dashboard instruments the ECU drives (tachometer, temperature
// gauge) and two engine settings (idle speed, vehicle speed limit), each trimmed in steps.
// Choosing an instrument puts the ECU into its calibration mode (a step of 0); every press of
// PgUp or PgDn sends one step; the end request takes the ECU out of calibration.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ecu/ecucommands.h"

namespace orv {

class Exchange;

enum InstrumentKind : int {
  kInstrTachometer = 0,
  kInstrThermometer = 1,
  kInstrIdleSpeed = 2,
  kInstrSpeedLimit = 3,  // offered only when the speed limit is enabled
};
inline constexpr int kInstrumentKinds = 4;

// How many instruments the list offers: the speed limit comes last and only when enabled.
int InstrumentCount(bool speedLimitEnabled);
// The list texts in list order.
std::vector<std::u16string> InstrumentNames(bool speedLimitEnabled);
// What the technician is told to do; empty for an index outside 0..3.
std::u16string InstrumentHint(int index);
// The signed step of one PgUp press (PgDn sends its negative); 0 for an unknown index. The
// tachometer's step is negative: PgUp lowers its reading.
int InstrumentStep(int index);
// True for the instruments whose reply carries the value now in force (idle speed, limit).
bool InstrumentShowsValue(int index);

// One request: bytes 0 to 4 and the reply length after the echo. Every calibration request
// expects the diagnostic status and opens the link-lost window when the ECU stops answering.
using InstrumentRequest = CalibrationRequest;

// The requests of one step of `delta` (0 when the instrument is chosen), in sending order: two
// for the thermometer, one for the others, none for an unknown index. A negative delta goes out
// as its 16-bit two's complement; the thermometer takes its low byte only.
std::vector<InstrumentRequest> InstrumentStepRequests(int index, int delta);
// The request that ends the calibration of whatever instrument was chosen.
InstrumentRequest EndCalibrationRequest();

// One calibration session, as long as the window is open. The chosen instrument is kept in
// `instrumentIndex`, which belongs to the caller and outlives the session, so the next session
// starts with the instrument used last.
class InstrumentCalibration {
 public:
  InstrumentCalibration(Exchange& exchange, int& instrumentIndex, bool speedLimitEnabled);

  int Count() const { return InstrumentCount(speedLimitEnabled_); }
  // The chosen instrument; an index the list does not offer reads as the first one.
  int Index() const;
  int Counter() const { return counter_; }
  int Step() const { return InstrumentStep(Index()); }
  bool ShowsValue() const { return InstrumentShowsValue(Index()); }
  // The idle speed or speed limit the ECU reported last; nothing before the first report. A
  // failed request leaves it as it was.
  std::optional<std::uint16_t> LastValue() const { return lastValue_; }

  // Chooses an instrument the list offers and enters its calibration mode: the counter goes
  // back to 0 and the selection request(s) are sent. False when the index is not offered or
  // the ECU did not answer.
  bool Choose(int index);
  // One PgUp or PgDn press: the counter moves first and stays moved even when the step fails.
  bool Up();
  bool Down();
  // Sends one step of `delta` for the chosen instrument; false when a request failed (the
  // thermometer's second request is then not sent).
  bool SendDat(int delta);
  // Ends the calibration as the window closes. When the link-lost window is open the ECU is
  // not answering: that window is closed and nothing is sent. True when the end request went
  // through.
  bool End();

 private:
  // Sends the requests in turn and stops at the first that fails. On success the data word of
  // the last reply.
  std::optional<std::uint16_t> Send(const std::vector<InstrumentRequest>& requests);

  Exchange& exchange_;
  int& instrumentIndex_;
  bool speedLimitEnabled_;
  int counter_ = 0;
  std::optional<std::uint16_t> lastValue_;
};

}  // namespace orv
