#pragma once
// What the ECU information window shows: the decoders of the engine hours, the identification
// and the instrument (VDO) code, the geometry of the hour bars, and one read cycle that asks the
// ECU for all of it and says which fields to fill.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace orv {

class Exchange;

// The hexadecimal digits of a byte (2 digits) or word (4 digits) read as a decimal number:
// 0x1234 gives 1234, 0x65 gives 65. Nothing when a digit is A to F: such a value is no BCD.
std::optional<int> BcdByte(std::uint8_t value);
std::optional<int> BcdWord(std::uint16_t value);

// Shown in place of a character the ECU's bytes do not decode to.
inline constexpr char kUndecodable = '?';

// Two base-36 characters ("0"-"9", "A"-"Z"): v div 36, then v mod 36; 1234 gives "YA".
// Values outside 0..1295 have no two-character code and give "??".
std::string ConvertNumb(int v);

// The capital letter of a BCD-coded character code: 0x65 gives "A", 0x90 gives "Z".
// Bytes above 0x90 give "0", a zero byte gives the empty text. Codes 1 to 64, and bytes with a
// digit A to F at or below 0x90, stand for no letter and give "?".
std::string GetLetter(std::uint8_t x);

// The instrument code from data bytes d0..d15 of its reply. Fewer than 16 bytes give "".
std::string InstrumentCodeText(std::span<const std::uint8_t> d);

// Engine hours and rack zero position from data bytes d0..d9 of the hours reply. Hours are
// kept in the counter's sixteenths of an hour so that the bars are laid out without rounding.
struct EngineHours {
  std::array<std::uint16_t, 4> counter16{};  // total, idle, part load, high load
  int rest16 = 0;  // high speed and part load: total minus the modes, never below 0
  int rackZero = 0;

  // 0 total, 1 idle, 2 part load, 3 high load, 4 high speed and part load; in hours.
  float Hours(int index) const;
  // The four modes in bar order (idle, part, high, rest), in sixteenths.
  std::array<int, 4> Modes16() const;
};
// Fewer than 10 bytes give all zeros.
EngineHours DecodeEngineHours(std::span<const std::uint8_t> d);

// "%dh %dm" of each of the five hour values, total first.
std::array<std::string, 5> HourTexts(const EngineHours& hours);

// Where a bar, its shadow and its value text stand, in the window's pixels.
struct BarPlace {
  int top = 0;
  int height = 0;
  int shadowTop = 0;  // the shadow stands 4 pixels higher, as tall as the bar
  int textTop = 0;    // the value text sits 5 pixels above the bar
};
// The tallest mode is 200 pixels high; bars stand on `baseTop` (the top edge of the base line).
// textHeights: the height of each bar's value text.
std::array<BarPlace, 4> LayoutBars(const EngineHours& hours, int baseTop,
                                   const std::array<int, 4>& textHeights);
// Pixels per hour of the bars: 200 over the largest mode (1 hour when all modes are 0).
float BarScale(const EngineHours& hours);

// "V" + w0 + "." + w2 + "." + w1, from the identification's data bytes d0..d7.
std::string SoftwareIdText(std::span<const std::uint8_t> d);
// w3 in decimal.
std::string ApplicationIdText(std::span<const std::uint8_t> d);

// One read cycle's answer. A request that fails ends the cycle; the parts it did not reach are
// empty and their fields keep what they showed.
struct InfoReading {
  std::optional<EngineHours> hours;
  std::optional<std::string> softwareId;
  std::optional<std::string> applicationId;
  std::optional<std::string> instrumentCode;
  std::optional<std::string> vin;  // empty text when its own request failed
};

// Hours (link-lost window on failure), identification, instrument code, identification text.
InfoReading ReadInformation(Exchange& exchange);

}  // namespace orv
