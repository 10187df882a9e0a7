#include "ecu/ecudecode.h"

#include <cmath>
#include <limits>

#include "common/catalogue.h"
#include "link/exchange.h"

namespace orv {

std::string AskVIN(Exchange& exchange) {
  exchange.SetRequest(0x09, 0x82, 0x00, 0x00, 0x00);
  if (!exchange.ComSendReceive(6, 34, 0x09, 0, false)) return {};
  constexpr std::size_t kVinBytes = 32;
  bool allFF = true;
  for (std::size_t i = 0; i < kVinBytes; ++i)
    if (exchange.D(i) != 0xFF) allFF = false;
  if (allFF) return std::string(Msg(msgNotProgrammed));
  std::string text;
  for (std::size_t i = 0; i < kVinBytes && exchange.D(i) != 0; ++i)
    text += static_cast<char>(exchange.D(i));
  return text;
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
