#include "ecu/ecudecode.h"

// The engine identification text read from the ECU, and hour counts split into hours and minutes.

#include <cmath>
#include <limits>

#include "common/catalogue.h"
#include "ecu/ecucommands.h"

namespace orv {

std::string VINText(const IdentificationTextBytes& bytes) {
  bool allFF = true;
  for (std::uint8_t b : bytes)
    if (b != 0xFF) allFF = false;
  if (allFF) return std::string(Msg(msgNotProgrammed));
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && bytes[i] != 0; ++i)
    text += static_cast<char>(bytes[i]);
  return text;
}

std::string AskVIN(Exchange& exchange) {
  const std::optional<IdentificationTextBytes> bytes = AskIdentificationText(exchange);
  return bytes ? VINText(*bytes) : std::string();
}

namespace {

// Truncation toward zero that stays defined for values beyond the int range.
int TruncToInt(double v) {
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (v <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

}  // namespace

HoursMinutes MakeHoursMinutes(double hours) {
  HoursMinutes hm;
  hm.hours = TruncToInt(hours);
  hm.minutes = TruncToInt((hours - std::trunc(hours) + 0.005) * 100 * 0.6);
  return hm;
}

std::string HoursMinutesText(double hours) {
  const HoursMinutes hm = MakeHoursMinutes(hours);
  return std::to_string(hm.hours) + "h " + std::to_string(hm.minutes) + "m";
}

}  // namespace orv
