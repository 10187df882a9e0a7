#pragma once
// The parameter addresses the simulated ECU knows, with the raw scaling of each word. The
// shipped parameter lists use the same addresses, so this table is the one place that says what
// lives where; keep it in step with the lists.
//
// A sample word turns into a shown value the way the lists describe it: Kind Bit reads single
// bits of the word, LowByte the low byte, Word the whole word; `isSigned` words are two's
// complement; `shift` is the number of fraction bits (shown value = raw / 2^shift). A Bit word
// carries flags (see the bit names below); a list shows each flag as its own entry with the flag's
// bit number as its shift. The American unit is metric value * factor / 1000 + offset.

#include <cstdint>
#include <span>

#include "engine.h"

namespace orv::sim {

enum class WordKind : int { Bit = 0, LowByte = 1, Word = 2 };

struct Parameter {
  std::uint16_t address;
  const char* label;  // short designation, the first column of the live list
  const char* name;
  const char* metricUnit;  // Windows-1252, as the list files hold it ("\xB0" "C")
  const char* americanUnit;
  std::uint32_t factor;  // metric to American, in thousandths
  std::uint32_t offset;  // added after the factor
  WordKind kind;
  bool isSigned;
  int shift;  // fraction bits of the raw word
  // The physical value now; for Bit and LowByte words the bits or the byte themselves.
  double (*value)(const EngineState&);
};

// Addresses the ECU's own logic and the tests refer to by name.
namespace addr {
inline constexpr std::uint16_t kTimeCounter = 0xF6B0;  // 5 ms units, wraps at 45017
inline constexpr std::uint16_t kEngineSpeed = 0xF400;  // rpm, 2 fraction bits
inline constexpr std::uint16_t kSpeedSetpoint = 0xF402;
inline constexpr std::uint16_t kSpeedDeviation = 0xF404;     // signed
inline constexpr std::uint16_t kIdleSpeedSetpoint = 0xF406;  // rpm, whole
inline constexpr std::uint16_t kPedal = 0xF408;
inline constexpr std::uint16_t kEngineLoad = 0xF40C;
inline constexpr std::uint16_t kTorque = 0xF40E;  // signed
inline constexpr std::uint16_t kRackPosition = 0xF410;
inline constexpr std::uint16_t kInjectedQuantity = 0xF416;
inline constexpr std::uint16_t kCoolantTemp = 0xF420;  // signed, 4 fraction bits
inline constexpr std::uint16_t kOilTemp = 0xF422;
inline constexpr std::uint16_t kOilPressure = 0xF430;    // bar, 8 fraction bits
inline constexpr std::uint16_t kBoostPressure = 0xF432;  // mbar
inline constexpr std::uint16_t kBatteryVoltage = 0xF440;
inline constexpr std::uint16_t kVehicleSpeed = 0xF450;
inline constexpr std::uint16_t kVehicleSpeedLimit = 0xF452;
inline constexpr std::uint16_t kEngineStatus = 0xF460;      // bits, kEngineStatusBits
inline constexpr std::uint16_t kTorqueLimitation = 0xF462;  // bits, kTorqueLimitationBits
inline constexpr std::uint16_t kGovernorMode = 0xF464;
inline constexpr std::uint16_t kCanNode = 0xF466;
}  // namespace addr

// Meaning of the bits of the engine status word (empty: not used).
inline constexpr const char* kEngineStatusBits[16] = {"Engine running",
                                                      "Idling",
                                                      "All speed governor",
                                                      "Engine warm",
                                                      "Fan on",
                                                      "Error active",
                                                      "Vehicle moving",
                                                      "Engine dragged",
                                                      "",
                                                      "",
                                                      "",
                                                      "",
                                                      "",
                                                      "",
                                                      "",
                                                      ""};

// Meaning of the bits of the torque limitation status word (empty: not used).
inline constexpr const char* kTorqueLimitationBits[16] = {"Full load curve",
                                                          "Smoke limiter",
                                                          "Vehicle speed limit",
                                                          "Cold engine",
                                                          "",
                                                          "",
                                                          "",
                                                          "",
                                                          "",
                                                          "",
                                                          "",
                                                          "",
                                                          "",
                                                          "",
                                                          "",
                                                          ""};

std::span<const Parameter> ParameterTable();
// nullptr when the ECU does not know the address.
const Parameter* FindParameter(std::uint16_t address);
// The sampled word of a known parameter in the given engine state.
std::uint16_t RawWord(const Parameter& parameter, const EngineState& state);
// What the ECU sends for an address it does not know: a constant that differs between
// addresses, in a range that looks like a real reading.
std::uint16_t UnknownAddressWord(std::uint16_t address);

}  // namespace orv::sim
