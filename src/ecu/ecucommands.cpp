/*
 * Frames each ECU request into the exchange, sends it through Send and copies the reply's data
 * bytes into the records the header declares. Most requests go through Diagnostic, which puts
 * kDiagnosticStatus first; the identification, the CAN node write and SendCalibration set their
 * bytes directly. Send looks up the reply length for the request already set, so SetRequest has to
 * come first, and D and D16 are read only after Send returned true. The calibration builders only
 * frame bytes and touch no exchange; SendCalibration sends them later.
 */
#include "ecu/ecucommands.h"

#include "ecu/replylength.h"
#include "link/exchange.h"

namespace orv {

namespace {

// Six bytes as on the line: status, command, sub, two argument bytes and the checksum, the same
// shape as kIdentificationFrame.
constexpr int kRequestLength = 6;

// Second bytes of the diagnostic requests (the identification is kIdentificationFrame).
constexpr std::uint8_t kCmdHours = 0x81;  // 00 engine hours, 01 CAN node
constexpr std::uint8_t kCmdText = 0x82;   // 00 identification text, 01 instrument code
constexpr std::uint8_t kCmdErrors = 0x83;
constexpr std::uint8_t kCmdSample = 0x84;
constexpr std::uint8_t kCmdChannelSetup = 0x85;
constexpr std::uint8_t kCmdGauge = 0x88;    // tachometer, thermometer, end of calibration
constexpr std::uint8_t kCmdSetting = 0x89;  // idle speed, speed limit, governor mode
constexpr std::uint8_t kCmdLoadProfile = 0x8A;

// Sub-bytes of kCmdErrors; a clear request carries the error number in b3.
constexpr std::uint8_t kErrorsBitmap = 0x00;
constexpr std::uint8_t kErrorsClear = 0x01;
constexpr std::uint8_t kErrorsDetails = 0x02;

// Sub-bytes of kCmdSetting; the two calibrations send their delta in b3 and b4, a mode switch
// sends the wanted mode in b3.
constexpr std::uint8_t kSettingIdleSpeed = 0x00;
constexpr std::uint8_t kSettingSpeedLimit = 0x01;
constexpr std::uint8_t kSettingModeRead = 0x02;
constexpr std::uint8_t kSettingModeSwitch = 0x03;

// Sends the request now in the exchange with the reply length of the command table. Every
// request framed here is in the table; one that is not (or whose reply could not fit) is not sent.
bool Send(Exchange& exchange, std::uint8_t status, bool showLinkLost) {
  // The length comes from the request already in the exchange, so a wrong request gives a wrong
  // length or none.
  const ReplyLength length = ReplyLengthOf(exchange.request);
  if (length.kind != ReplyLength::Kind::Known) return false;
  return exchange.ComSendReceive(kRequestLength, length.count, status, 0, showLinkLost);
}

bool Diagnostic(Exchange& exchange, std::uint8_t command, std::uint8_t sub, std::uint8_t b3,
                std::uint8_t b4, bool showLinkLost) {
  exchange.SetRequest(kDiagnosticStatus, command, sub, b3, b4);
  return Send(exchange, kDiagnosticStatus, showLinkLost);
}

// Copies data bytes d0 to d(N-1) of the last reply.
template <std::size_t N>
std::array<std::uint8_t, N> DataBytes(const Exchange& exchange) {
  std::array<std::uint8_t, N> d{};
  for (std::size_t i = 0; i < N; ++i)
    d[i] = exchange.D(i);
  return d;
}

CalibrationRequest Calibration(std::uint8_t command, std::uint8_t sub, std::uint8_t b3,
                               std::uint8_t b4) {
  const std::array<std::uint8_t, kRequestSize> framed = {
      kDiagnosticStatus, command, sub, b3, b4, 0};
  // The sixth byte is 0 here, and the reply length is looked up for these five bytes through the
  // same table Send uses.
  return {{kDiagnosticStatus, command, sub, b3, b4}, ReplyLengthOf(framed).count};
}

}  // namespace

std::optional<Identification> AskIdentification(Exchange& exchange, bool showLinkLost) {
  const auto& f = kIdentificationFrame;
  exchange.SetRequest(f[0], f[1], f[2], f[3], f[4]);
  if (!Send(exchange, kDiagnosticStatus, showLinkLost)) return std::nullopt;
  Identification id;
  id.bytes = DataBytes<kIdentificationBytes>(exchange);
  // Word i is data bytes 2i and 2i+1, so words[0], the block version, comes from d0 and d1.
  for (std::size_t i = 0; i < id.words.size(); ++i)
    id.words[i] = exchange.D16(2 * i);
  return id;
}

std::optional<EngineHoursBytes> AskEngineHours(Exchange& exchange) {
  if (!Diagnostic(exchange, kCmdHours, 0x00, 0x00, 0x00, true)) return std::nullopt;
  return DataBytes<kEngineHoursBytes>(exchange);
}

std::optional<IdentificationTextBytes> AskIdentificationText(Exchange& exchange) {
  if (!Diagnostic(exchange, kCmdText, 0x00, 0x00, 0x00, false)) return std::nullopt;
  return DataBytes<kIdentificationTextBytes>(exchange);
}

std::optional<InstrumentCodeBytes> AskInstrumentCode(Exchange& exchange) {
  if (!Diagnostic(exchange, kCmdText, 0x01, 0x00, 0x00, false)) return std::nullopt;
  return DataBytes<kInstrumentCodeBytes>(exchange);
}

std::optional<ErrorBitmap> AskErrorBitmap(Exchange& exchange) {
  if (!Diagnostic(exchange, kCmdErrors, kErrorsBitmap, 0x00, 0x00, true)) return std::nullopt;
  return DataBytes<kErrorBitmapBytes>(exchange);
}

std::optional<ErrorDetails> AskErrorDetails(Exchange& exchange, std::uint8_t number) {
  if (!Diagnostic(exchange, kCmdErrors, kErrorsDetails, number, 0x00, true)) return std::nullopt;
  // The value comes from d0 and d1 and the state from d4; d2 and d3 are not read.
  return ErrorDetails{exchange.D16(0), exchange.D(4)};
}

bool ClearError(Exchange& exchange, std::uint8_t number) {
  return Diagnostic(exchange, kCmdErrors, kErrorsClear, number, 0x00, true);
}

bool ClearErrorMemory(Exchange& exchange) {
  // Sends 0xFF in both argument bytes where ClearError sends the error number and 0.
  return Diagnostic(exchange, kCmdErrors, kErrorsClear, 0xFF, 0xFF, true);
}

std::optional<std::uint8_t> AskCanNode(Exchange& exchange) {
  if (!Diagnostic(exchange, kCmdHours, 0x01, 0x00, 0x00, false)) return std::nullopt;
  // The node number is the second data byte; d0 is not used.
  return exchange.D(1);
}

bool WriteCanNode(Exchange& exchange, std::uint8_t node) {
  exchange.SetRequest(0x03, 0x90, 0xF6, 0x00, 0x00);
  // The number goes out only after the unlocking was acknowledged with kCanStatus.
  if (!Send(exchange, kCanStatus, false)) return false;
  exchange.SetRequest(0x05, node, 0x00, 0xFF, 0x00);
  Send(exchange, kCanStatus, false);
  return true;
}

std::optional<std::uint8_t> AskGovernorMode(Exchange& exchange) {
  if (!Diagnostic(exchange, kCmdSetting, kSettingModeRead, 0x00, 0x00, false)) return std::nullopt;
  return exchange.D(0);
}

std::optional<std::uint8_t> SwitchGovernorMode(Exchange& exchange, std::uint8_t mode) {
  if (!Diagnostic(exchange, kCmdSetting, kSettingModeSwitch, mode, 0x00, false))
    return std::nullopt;
  return exchange.D(0);
}

std::optional<LoadProfileBlock> AskLoadProfileBlock(Exchange& exchange, std::uint8_t row) {
  if (!Diagnostic(exchange, kCmdLoadProfile, row, 0x00, 0x00, false)) return std::nullopt;
  return DataBytes<kLoadProfileBlockBytes>(exchange);
}

CalibrationRequest TachometerCalibration(int delta) {
  // Delta 300 gives lo 0x2C, hi 0x01; delta -1 gives 0xFF, 0xFF.
  const auto [lo, hi] = Exchange::Le16(delta);
  return Calibration(kCmdGauge, 0x01, lo, hi);
}

std::array<CalibrationRequest, 2> ThermometerCalibration(int delta) {
  // Only the low byte is used, so the delta has to fit one signed byte: -2 gives 0xFE, framed as
  // 09 88 03 00 FE and then 09 88 04 FE 00.
  const std::uint8_t lo = Exchange::Le16(delta)[0];
  return {Calibration(kCmdGauge, 0x03, 0x00, lo), Calibration(kCmdGauge, 0x04, lo, 0x00)};
}

CalibrationRequest IdleSpeedCalibration(int delta) {
  const auto [lo, hi] = Exchange::Le16(delta);
  return Calibration(kCmdSetting, kSettingIdleSpeed, lo, hi);
}

CalibrationRequest SpeedLimitCalibration(int delta) {
  const auto [lo, hi] = Exchange::Le16(delta);
  return Calibration(kCmdSetting, kSettingSpeedLimit, lo, hi);
}

CalibrationRequest EndCalibration() {
  return Calibration(kCmdGauge, 0x00, 0x00, 0x00);
}

std::optional<std::uint16_t> SendCalibration(Exchange& exchange,
                                             const CalibrationRequest& request) {
  const auto& b = request.bytes;
  // The exchange is framed again from the stored bytes, so a request built once can be sent
  // several times.
  exchange.SetRequest(b[0], b[1], b[2], b[3], b[4]);
  if (!Send(exchange, kDiagnosticStatus, true)) return std::nullopt;
  return exchange.D16(0);
}

bool SetSamplingSlot(Exchange& exchange, std::uint8_t slot, std::uint16_t identifier) {
  // The identifier goes low byte into b3 and high byte into b4; the slot rides in the sub-byte.
  const auto [lo, hi] = Exchange::Le16(identifier);
  return Diagnostic(exchange, kCmdChannelSetup, slot, lo, hi, true);
}

std::optional<Sample> AskSample(Exchange& exchange) {
  // b4 asks for 15 words; with the time word the reply carries 32 data bytes.
  if (!Diagnostic(exchange, kCmdSample, 0x00, 0x00, kSampleWords, true)) return std::nullopt;
  Sample s;
  s.ecuTime = exchange.D16(0);
  for (std::size_t i = 0; i < s.words.size(); ++i)
    s.words[i] = exchange.D16(2 + 2 * i);
  return s;
}

}  // namespace orv
