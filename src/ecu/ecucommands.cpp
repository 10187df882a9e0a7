#include "ecu/ecucommands.h"

#include "link/exchange.h"

namespace orv {

namespace {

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

constexpr std::uint8_t kErrorsBitmap = 0x00;
constexpr std::uint8_t kErrorsClear = 0x01;
constexpr std::uint8_t kErrorsDetails = 0x02;

constexpr std::uint8_t kSettingIdleSpeed = 0x00;
constexpr std::uint8_t kSettingSpeedLimit = 0x01;
constexpr std::uint8_t kSettingModeRead = 0x02;
constexpr std::uint8_t kSettingModeSwitch = 0x03;

constexpr unsigned kGaugeReply = 1;    // status only
constexpr unsigned kSettingReply = 4;  // status, checksum, the value in force
constexpr unsigned kModeReply = 3;     // status, checksum, the mode byte

// Data bytes of a reply: status and checksum come first.
constexpr unsigned ReplyCount(std::size_t dataBytes) {
  return static_cast<unsigned>(dataBytes) + 2;
}

bool Diagnostic(Exchange& exchange, std::uint8_t command, std::uint8_t sub, std::uint8_t b3,
                std::uint8_t b4, unsigned count, bool showLinkLost) {
  exchange.SetRequest(kDiagnosticStatus, command, sub, b3, b4);
  return exchange.ComSendReceive(kRequestLength, count, kDiagnosticStatus, 0, showLinkLost);
}

template <std::size_t N>
std::array<std::uint8_t, N> DataBytes(const Exchange& exchange) {
  std::array<std::uint8_t, N> d{};
  for (std::size_t i = 0; i < N; ++i)
    d[i] = exchange.D(i);
  return d;
}

CalibrationRequest Calibration(std::uint8_t command, std::uint8_t sub, std::uint8_t b3,
                               std::uint8_t b4, unsigned count) {
  return {{kDiagnosticStatus, command, sub, b3, b4}, count};
}

}  // namespace

std::optional<Identification> AskIdentification(Exchange& exchange, bool showLinkLost) {
  const auto& f = kIdentificationFrame;
  exchange.SetRequest(f[0], f[1], f[2], f[3], f[4]);
  if (!exchange.ComSendReceive(kRequestLength, ReplyCount(kIdentificationBytes), kDiagnosticStatus,
                               0, showLinkLost))
    return std::nullopt;
  Identification id;
  id.bytes = DataBytes<kIdentificationBytes>(exchange);
  for (std::size_t i = 0; i < id.words.size(); ++i)
    id.words[i] = exchange.D16(2 * i);
  return id;
}

std::optional<EngineHoursBytes> AskEngineHours(Exchange& exchange) {
  if (!Diagnostic(exchange, kCmdHours, 0x00, 0x00, 0x00, ReplyCount(kEngineHoursBytes), true))
    return std::nullopt;
  return DataBytes<kEngineHoursBytes>(exchange);
}

std::optional<IdentificationTextBytes> AskIdentificationText(Exchange& exchange) {
  if (!Diagnostic(exchange, kCmdText, 0x00, 0x00, 0x00, ReplyCount(kIdentificationTextBytes),
                  false))
    return std::nullopt;
  return DataBytes<kIdentificationTextBytes>(exchange);
}

std::optional<InstrumentCodeBytes> AskInstrumentCode(Exchange& exchange) {
  // The reply is as long as the identification text's.
  if (!Diagnostic(exchange, kCmdText, 0x01, 0x00, 0x00, ReplyCount(kIdentificationTextBytes),
                  false))
    return std::nullopt;
  return DataBytes<kInstrumentCodeBytes>(exchange);
}

std::optional<ErrorBitmap> AskErrorBitmap(Exchange& exchange) {
  if (!Diagnostic(exchange, kCmdErrors, kErrorsBitmap, 0x00, 0x00, kErrorBitmapCount, true))
    return std::nullopt;
  return DataBytes<kErrorBitmapBytes>(exchange);
}

std::optional<ErrorDetails> AskErrorDetails(Exchange& exchange, std::uint8_t number) {
  if (!Diagnostic(exchange, kCmdErrors, kErrorsDetails, number, 0x00, kErrorDetailCount, true))
    return std::nullopt;
  return ErrorDetails{exchange.D16(0), exchange.D(4)};
}

bool ClearError(Exchange& exchange, std::uint8_t number) {
  return Diagnostic(exchange, kCmdErrors, kErrorsClear, number, 0x00, kErrorClearCount, true);
}

bool ClearErrorMemory(Exchange& exchange) {
  return Diagnostic(exchange, kCmdErrors, kErrorsClear, 0xFF, 0xFF, kErrorClearCount, true);
}

std::optional<std::uint8_t> AskCanNode(Exchange& exchange) {
  if (!Diagnostic(exchange, kCmdHours, 0x01, 0x00, 0x00, 6, false)) return std::nullopt;
  return exchange.D(1);
}

bool WriteCanNode(Exchange& exchange, std::uint8_t node) {
  exchange.SetRequest(0x03, 0x90, 0xF6, 0x00, 0x00);
  if (!exchange.ComSendReceive(kRequestLength, 1, kCanStatus, 0, false)) return false;
  exchange.SetRequest(0x05, node, 0x00, 0xFF, 0x00);
  exchange.ComSendReceive(kRequestLength, 6, kCanStatus, 0, false);
  return true;
}

std::optional<std::uint8_t> AskGovernorMode(Exchange& exchange) {
  if (!Diagnostic(exchange, kCmdSetting, kSettingModeRead, 0x00, 0x00, kModeReply, false))
    return std::nullopt;
  return exchange.D(0);
}

std::optional<std::uint8_t> SwitchGovernorMode(Exchange& exchange, std::uint8_t mode) {
  if (!Diagnostic(exchange, kCmdSetting, kSettingModeSwitch, mode, 0x00, kModeReply, false))
    return std::nullopt;
  return exchange.D(0);
}

std::optional<LoadProfileBlock> AskLoadProfileBlock(Exchange& exchange, std::uint8_t row) {
  if (!Diagnostic(exchange, kCmdLoadProfile, row, 0x00, 0x00, ReplyCount(kLoadProfileBlockBytes),
                  false))
    return std::nullopt;
  return DataBytes<kLoadProfileBlockBytes>(exchange);
}

CalibrationRequest TachometerCalibration(int delta) {
  const auto [lo, hi] = Exchange::Le16(delta);
  return Calibration(kCmdGauge, 0x01, lo, hi, kGaugeReply);
}

std::array<CalibrationRequest, 2> ThermometerCalibration(int delta) {
  const std::uint8_t lo = Exchange::Le16(delta)[0];
  return {Calibration(kCmdGauge, 0x03, 0x00, lo, kGaugeReply),
          Calibration(kCmdGauge, 0x04, lo, 0x00, kGaugeReply)};
}

CalibrationRequest IdleSpeedCalibration(int delta) {
  const auto [lo, hi] = Exchange::Le16(delta);
  return Calibration(kCmdSetting, kSettingIdleSpeed, lo, hi, kSettingReply);
}

CalibrationRequest SpeedLimitCalibration(int delta) {
  const auto [lo, hi] = Exchange::Le16(delta);
  return Calibration(kCmdSetting, kSettingSpeedLimit, lo, hi, kSettingReply);
}

CalibrationRequest EndCalibration() {
  return Calibration(kCmdGauge, 0x00, 0x00, 0x00, kGaugeReply);
}

std::optional<std::uint16_t> SendCalibration(Exchange& exchange,
                                             const CalibrationRequest& request) {
  const auto& b = request.bytes;
  exchange.SetRequest(b[0], b[1], b[2], b[3], b[4]);
  if (!exchange.ComSendReceive(kRequestLength, request.count, kDiagnosticStatus, 0, true))
    return std::nullopt;
  return exchange.D16(0);
}

bool SetSamplingSlot(Exchange& exchange, std::uint8_t slot, std::uint16_t identifier) {
  const auto [lo, hi] = Exchange::Le16(identifier);
  return Diagnostic(exchange, kCmdChannelSetup, slot, lo, hi, 1, true);
}

std::optional<Sample> AskSample(Exchange& exchange) {
  if (!Diagnostic(exchange, kCmdSample, 0x00, 0x00, kSampleWords, kSampleReplyCount, true))
    return std::nullopt;
  Sample s;
  s.ecuTime = exchange.D16(0);
  for (std::size_t i = 0; i < s.words.size(); ++i)
    s.words[i] = exchange.D16(2 + 2 * i);
  return s;
}

}  // namespace orv
