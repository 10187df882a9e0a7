/*
 * Holds the simulated ECU's fixed parameter table and turns a parameter's physical value into the
 * 16-bit word the ECU reports. Each row pairs an address with its label, names, metric and
 * American units, a factor and offset for the unit change, the word kind, signedness, a binary
 * shift and a lambda that reads one field of an EngineState. FindParameter looks an address up in
 * that table, and RawWord then runs the row's lambda on a state and scales, rounds and clamps the
 * result. UnknownAddressWord gives a word for any address without building an engine state.
 */
#include "parameters.h"

// The simulated ECU's parameter table, the look-up of an address, and the raw word of each
// parameter.

#include <algorithm>
#include <cmath>

namespace orv::sim {

namespace {

using S = const EngineState&;
// Short aliases that keep every table row within its columns; kByte stands for WordKind::LowByte,
// the kind used by the single-byte rows such as gear, governor mode and CAN node.
constexpr WordKind kBit = WordKind::Bit;
constexpr WordKind kByte = WordKind::LowByte;
constexpr WordKind kWord = WordKind::Word;

// Scaling notes: "raw = value * 2^shift" for every entry; the comment after each line gives the
// resolution of one raw step and the range of the word.
// clang-format off
const Parameter kTable[] = {
  // address  label     name                              metric   American  factor offset kind  signed shift
  {0xF6B0, "TIME",   "ECU time counter",                 "5 ms",  "5 ms",     1000,  0, kWord, false, 0,
   [](S s) { return double(s.in.timeCounter); }},  // 5 ms per step, 0..45016
  {0xF400, "N",      "Engine speed",                     "rpm",   "rpm",      1000,  0, kWord, false, 2,
   [](S s) { return s.speed; }},  // 0.25 rpm, 0..16383
  {0xF402, "NSET",   "Engine speed setpoint",            "rpm",   "rpm",      1000,  0, kWord, false, 2,
   [](S s) { return s.speedSetpoint; }},  // 0.25 rpm
  {0xF404, "NDEV",   "Engine speed deviation",           "rpm",   "rpm",      1000,  0, kWord, true,  2,
   [](S s) { return s.speedSetpoint - s.speed; }},  // 0.25 rpm, +-8191
  {0xF406, "NIDLE",  "Idle speed setpoint",              "rpm",   "rpm",      1000,  0, kWord, false, 0,
   [](S s) { return double(s.in.idleSpeed); }},  // 1 rpm
  {0xF408, "PEDAL",  "Accelerator pedal position",       "%",     "%",        1000,  0, kWord, false, 7,
   [](S s) { return s.pedal; }},  // 1/128 %
  {0xF40A, "UPED",   "Accelerator pedal sensor voltage", "V",     "V",        1000,  0, kWord, false, 10,
   [](S s) { return s.pedalVoltage; }},  // 1/1024 V, 0..63 V
  {0xF40C, "LOAD",   "Engine load",                      "%",     "%",        1000,  0, kWord, true,  7,
   [](S s) { return s.load; }},  // 1/128 %, negative while dragged
  {0xF40E, "TRQ",    "Engine torque",                    "Nm",    "lbf ft",    738,  0, kWord, true,  0,
   [](S s) { return s.torque; }},  // 1 Nm
  {0xF410, "RACK",   "Rack position",                    "mm",    "in",         39,  0, kWord, false, 8,
   [](S s) { return s.rack; }},  // 1/256 mm, 0..255 mm
  {0xF412, "RSET",   "Rack position setpoint",           "mm",    "in",         39,  0, kWord, false, 8,
   [](S s) { return s.rackSetpoint; }},  // 1/256 mm
  {0xF414, "RDEV",   "Rack position deviation",          "mm",    "in",         39,  0, kWord, true,  8,
   [](S s) { return s.rackSetpoint - s.rack; }},  // 1/256 mm, +-127 mm
  {0xF416, "Q",      "Injected fuel quantity",           "mg/str","mg/str",   1000,  0, kWord, false, 4,
   [](S s) { return s.quantity; }},  // 1/16 mg per stroke
  {0xF418, "QLIM",   "Full load quantity limit",         "mg/str","mg/str",   1000,  0, kWord, false, 4,
   [](S s) { return s.quantityLimit; }},  // 1/16 mg per stroke
  {0xF41A, "IACT",   "Rack actuator current",            "A",     "A",        1000,  0, kWord, false, 8,
   [](S s) { return s.actuatorCurrent; }},  // 1/256 A
  {0xF41C, "SOI",    "Start of injection",               "deg",   "deg",      1000,  0, kWord, true,  4,
   [](S s) { return s.injectionTiming; }},  // 1/16 degree crank angle before TDC
  {0xF420, "TCOOL",  "Coolant temperature",              "\xB0" "C", "\xB0" "F",     1800, 32, kWord, true,  4,
   [](S s) { return s.coolantTemp; }},  // 1/16 degree, +-2047
  {0xF422, "TOIL",   "Oil temperature",                  "\xB0" "C", "\xB0" "F",     1800, 32, kWord, true,  4,
   [](S s) { return s.oilTemp; }},  // 1/16 degree
  {0xF424, "TFUEL",  "Fuel temperature",                 "\xB0" "C", "\xB0" "F",     1800, 32, kWord, true,  4,
   [](S s) { return s.fuelTemp; }},  // 1/16 degree
  {0xF426, "TAIR",   "Charge air temperature",           "\xB0" "C", "\xB0" "F",     1800, 32, kWord, true,  4,
   [](S s) { return s.chargeAirTemp; }},  // 1/16 degree
  {0xF428, "TECU",   "ECU temperature",                  "\xB0" "C", "\xB0" "F",     1800, 32, kWord, true,  4,
   [](S s) { return s.ecuTemp; }},  // 1/16 degree
  {0xF42A, "TEXH",   "Exhaust gas temperature",          "\xB0" "C", "\xB0" "F",     1800, 32, kWord, true,  4,
   [](S s) { return s.exhaustTemp; }},  // 1/16 degree
  {0xF430, "POIL",   "Oil pressure",                     "bar",   "psi",     14504,  0, kWord, false, 8,
   [](S s) { return s.oilPressure; }},  // 1/256 bar
  {0xF432, "PBOOST", "Boost pressure",                   "mbar",  "psi",        15,  0, kWord, false, 0,
   [](S s) { return s.boostPressure; }},  // 1 mbar above the atmosphere
  {0xF434, "PATM",   "Atmospheric pressure",             "mbar",  "psi",        15,  0, kWord, false, 0,
   [](S s) { return s.atmosphericPressure; }},  // 1 mbar
  {0xF436, "PFUEL",  "Fuel supply pressure",             "bar",   "psi",     14504,  0, kWord, false, 8,
   [](S s) { return s.fuelPressure; }},  // 1/256 bar
  {0xF440, "UBAT",   "Battery voltage",                  "V",     "V",        1000,  0, kWord, false, 8,
   [](S s) { return s.batteryVoltage; }},  // 1/256 V
  {0xF442, "USUP",   "Sensor supply voltage",            "V",     "V",        1000,  0, kWord, false, 10,
   [](S s) { return s.sensorSupply; }},  // 1/1024 V
  {0xF444, "UTCOOL", "Coolant sensor voltage",           "V",     "V",        1000,  0, kWord, false, 10,
   [](S s) { return s.coolantSensorVoltage; }},  // 1/1024 V
  {0xF450, "VSPD",   "Vehicle speed",                    "km/h",  "mph",       621,  0, kWord, false, 7,
   [](S s) { return s.vehicleSpeed; }},  // 1/128 km/h
  {0xF452, "VLIM",   "Vehicle speed limit",              "km/h",  "mph",       621,  0, kWord, false, 0,
   [](S s) { return double(s.in.speedLimit); }},  // 1 km/h
  {0xF454, "GEAR",   "Gear",                             "",      "",         1000,  0, kByte, false, 0,
   [](S s) { return double(s.gear); }},  // low byte, 0 neutral
  {0xF456, "FUEL",   "Fuel consumption",                 "l/h",   "gal/h",     264,  0, kWord, false, 6,
   [](S s) { return s.fuelRate; }},  // 1/64 l/h
  {0xF458, "HOURS",  "Engine hours",                     "h",     "h",        1000,  0, kWord, false, 4,
   [](S s) { return s.in.engineHours16 / 16.0; }},  // 1/16 h, the engine-hour counters' step
  {0xF45A, "FAN",    "Fan duty cycle",                   "%",     "%",        1000,  0, kWord, false, 7,
   [](S s) { return s.fanDuty; }},  // 1/128 %
  {0xF45C, "FTACHO", "Tachometer output frequency",      "Hz",    "Hz",       1000,  0, kWord, false, 4,
   [](S s) { return s.tachometerFrequency; }},  // 1/16 Hz
  {0xF460, "STAT",   "Engine status",                    "",      "",         1000,  0, kBit,  false, 0,
   [](S s) { return double(s.statusBits); }},  // bits: kEngineStatusBits
  {0xF462, "TLIM",   "Torque limitation status",         "",      "",         1000,  0, kBit,  false, 0,
   [](S s) { return double(s.limitationBits); }},  // bits: kTorqueLimitationBits
  {0xF464, "GMODE",  "Governor mode",                    "",      "",         1000,  0, kByte, false, 0,
   [](S s) { return double(s.in.governorMode); }},  // low byte: 0 torque mode, 1 all speed
  {0xF466, "CANID",  "CAN node ID",                      "",      "",         1000,  0, kByte, false, 0,
   [](S s) { return double(s.in.canNode); }},  // low byte
  {0xF468, "NERR",   "Active errors",                    "",      "",         1000,  0, kWord, false, 0,
   [](S s) { return double(s.in.activeErrors); }},  // count
};
// clang-format on

}  // namespace

// The span covers the whole static array in table order and stays valid for the life of the
// program, because kTable has static storage.
std::span<const Parameter> ParameterTable() {
  return kTable;
}

// Linear search over roughly forty rows, returning the first row whose address matches; each
// address appears once in the table.
const Parameter* FindParameter(std::uint16_t address) {
  const auto it = std::find_if(std::begin(kTable), std::end(kTable),
                               [address](const Parameter& p) { return p.address == address; });
  // The pointer refers into the static table, so callers never own or free it; an address in a
  // gap, such as 0xF41E between SOI and TCOOL, gives nullptr.
  return it == std::end(kTable) ? nullptr : &*it;
}

std::uint16_t RawWord(const Parameter& parameter, const EngineState& state) {
  // ldexp multiplies by 2^shift, so the shift is the number of fractional bits: engine speed 812.3
  // rpm with shift 2 becomes 3249.2.
  const double scaled = std::ldexp(parameter.value(state), parameter.shift);
  // lround rounds to the nearest step, with halves going away from zero, so 3249.2 gives 3249,
  // which is 812.25 rpm at 0.25 rpm per step.
  const long raw = std::lround(scaled);
  // Signed rows are clamped to the int16 range before they are masked, so an out-of-range value
  // saturates at the end of the range instead of wrapping round to the opposite sign.
  if (parameter.isSigned) {
    const long clamped = std::clamp(raw, -32768L, 32767L);
    // Masking with 0xFFFF keeps the two's-complement pattern: a load of -2.5 % with shift 7 gives
    // -320, which is sent as 0xFEC0.
    return static_cast<std::uint16_t>(clamped & 0xFFFF);
  }
  // Unsigned rows saturate at both ends: a negative value reads 0, and engine speed above 16383.75
  // rpm at shift 2 reads 0xFFFF. Pedal voltage 4.25 V at shift 10 gives 4352, which is 0x1100.
  return static_cast<std::uint16_t>(std::clamp(raw, 0L, 65535L));
}

// The uint16 address is promoted and multiplied as an unsigned int, so the product cannot
// overflow; only its low byte is added to 0x0100. For example, 0xF41E times 37 is 2312278, whose
// low byte is 0x56, giving 0x0156.
std::uint16_t UnknownAddressWord(std::uint16_t address) {
  // 0x0100..0x01FF: small enough to look like a reading, different for every address.
  return static_cast<std::uint16_t>(0x0100 + ((address * 37u) & 0xFF));
}

}  // namespace orv::sim
