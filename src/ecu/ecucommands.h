#pragma once
// The ECU's commands, one function each. A command frames its request, sends it through the
// exchange with the reply length the command table gives it (ecu/replylength.h), its good status
// and link-lost choice, and hands back what the reply's data bytes say: a plain record, or
// nothing when the ECU did not answer as it should.
// The services (information, errors, engine setup, load profile, calibration, measurement)
// decide what to ask and what to make of the answers; none of them frames a request itself.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace orv {

class Exchange;

// The status byte of a good reply to a diagnostic request; the requests start with it too.
inline constexpr std::uint8_t kDiagnosticStatus = 0x09;
// The status byte of a good reply to the CAN node requests.
inline constexpr std::uint8_t kCanStatus = 0x03;

// The identification request as it goes on the line, checksum included. The port search sends
// it raw, before there is an exchange, and reads at most kIdentificationProbeReplyBytes of the
// answer (the echo and the status byte): any byte at all means an ECU is there.
inline constexpr std::array<std::uint8_t, 6> kIdentificationFrame = {0x09, 0x80, 0x00,
                                                                     0x00, 0x00, 0x89};
inline constexpr std::size_t kIdentificationProbeReplyBytes = 7;
static_assert(kIdentificationFrame[5] ==
              static_cast<std::uint8_t>(kIdentificationFrame[0] + kIdentificationFrame[1] +
                                        kIdentificationFrame[2] + kIdentificationFrame[3] +
                                        kIdentificationFrame[4]));

// ---- Identification ----

inline constexpr std::size_t kIdentificationBytes = 8;
struct Identification {
  std::array<std::uint8_t, kIdentificationBytes> bytes{};  // data bytes d0..d7
  // The same bytes as words, low byte first: block version, two version numbers, application id.
  std::array<std::uint16_t, 4> words{};

  std::uint16_t BlockVersion() const { return words[0]; }
};
// Callers differ in whether a silent ECU is worth the link-lost window.
std::optional<Identification> AskIdentification(Exchange& exchange, bool showLinkLost);

// ---- Engine hours, identification text, instrument code ----

// Four hour counters in sixteenths of an hour (total, idle, part load, high load), then the
// rack zero position; words low byte first. Opens the link-lost window on failure.
inline constexpr std::size_t kEngineHoursBytes = 10;
using EngineHoursBytes = std::array<std::uint8_t, kEngineHoursBytes>;
std::optional<EngineHoursBytes> AskEngineHours(Exchange& exchange);

// The 32 bytes of the engine identification text, as stored (0xFF when never programmed).
inline constexpr std::size_t kIdentificationTextBytes = 32;
using IdentificationTextBytes = std::array<std::uint8_t, kIdentificationTextBytes>;
std::optional<IdentificationTextBytes> AskIdentificationText(Exchange& exchange);

// The 16 data bytes the instrument (VDO) code is made of; the rest of the reply is not used.
inline constexpr std::size_t kInstrumentCodeBytes = 16;
using InstrumentCodeBytes = std::array<std::uint8_t, kInstrumentCodeBytes>;
std::optional<InstrumentCodeBytes> AskInstrumentCode(Exchange& exchange);

// ---- Error memory (every request opens the link-lost window on failure) ----

// Bit (n mod 8) of byte (n div 8) flags error n.
inline constexpr std::size_t kErrorBitmapBytes = 16;
using ErrorBitmap = std::array<std::uint8_t, kErrorBitmapBytes>;
std::optional<ErrorBitmap> AskErrorBitmap(Exchange& exchange);

struct ErrorDetails {
  std::uint16_t value = 0;  // the value that raised the error
  std::uint8_t state = 0;   // state bits; kErrorActiveBit: the fault is present now
};
std::optional<ErrorDetails> AskErrorDetails(Exchange& exchange, std::uint8_t number);

// True when the ECU acknowledged.
bool ClearError(Exchange& exchange, std::uint8_t number);
bool ClearErrorMemory(Exchange& exchange);

// ---- CAN node and governor mode (no link-lost window: the setup window polls again) ----

std::optional<std::uint8_t> AskCanNode(Exchange& exchange);
// Unlocks the node number, then sends the new one. False when the unlocking was not
// acknowledged and the number was not sent; the answer to the number is not examined.
bool WriteCanNode(Exchange& exchange, std::uint8_t node);

// The mode byte: 0 torque mode, otherwise all-speed governor.
std::optional<std::uint8_t> AskGovernorMode(Exchange& exchange);
// Asks for mode m; the ECU answers with the mode in force after the request.
std::optional<std::uint8_t> SwitchGovernorMode(Exchange& exchange, std::uint8_t mode);

// ---- Load profile (no link-lost window: a failure means the ECU has none) ----

inline constexpr std::size_t kLoadProfileBlockBytes = 20;
using LoadProfileBlock = std::array<std::uint8_t, kLoadProfileBlockBytes>;
// Block r of the profile: the one of speed class r.
std::optional<LoadProfileBlock> AskLoadProfileBlock(Exchange& exchange, std::uint8_t row);

// ---- Instrument calibration (every request opens the link-lost window on failure) ----

// One calibration request: bytes 0 to 4 and the reply length after the echo (the table's).
struct CalibrationRequest {
  std::array<std::uint8_t, 5> bytes{};
  unsigned count = 1;
  bool operator==(const CalibrationRequest&) const = default;
};

// One step of `delta` (0 enters the calibration mode). A negative delta goes out as its 16-bit
// two's complement. The gauges answer with the status only; the two settings answer with the
// value now in force.
CalibrationRequest TachometerCalibration(int delta);
// The gauge takes the same signed byte twice, once in each argument byte: two requests, sent
// in this order.
std::array<CalibrationRequest, 2> ThermometerCalibration(int delta);
CalibrationRequest IdleSpeedCalibration(int delta);
CalibrationRequest SpeedLimitCalibration(int delta);
// Takes the ECU out of the calibration of whatever instrument was chosen.
CalibrationRequest EndCalibration();

// Sends one calibration request. On success the data word d0..d1 of the reply: the value in
// force for the settings, 0 for the gauges.
std::optional<std::uint16_t> SendCalibration(Exchange& exchange, const CalibrationRequest& request);

// ---- Measurement (every request opens the link-lost window on failure) ----

// Slot `slot` samples the parameter with this identifier from now on.
bool SetSamplingSlot(Exchange& exchange, std::uint8_t slot, std::uint16_t identifier);

// The sample request always asks for all 15 words.
inline constexpr std::uint8_t kSampleWords = 0x0F;
struct Sample {
  std::uint16_t ecuTime = 0;                        // slot 0: the ECU's time counter
  std::array<std::uint16_t, kSampleWords> words{};  // slots 1 to 15
};
std::optional<Sample> AskSample(Exchange& exchange);

}  // namespace orv
