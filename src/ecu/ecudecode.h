#pragma once
// Decoders of ECU replies that several services share: the engine identification text and the
// split of an hour counter into hours and minutes.

#include <string>

#include "ecu/ecucommands.h"

namespace orv {

class Exchange;

// The identification text the ECU's 32 bytes hold: "Not programmed" when all are 0xFF,
// otherwise the bytes up to the first zero byte (0xFF bytes kept as characters).
std::string VINText(const IdentificationTextBytes& bytes);

// Asks the ECU for its 32-byte identification text (no link-lost window on failure).
// Empty when the request fails, else VINText of the bytes.
std::string AskVIN(Exchange& exchange);

struct HoursMinutes {
  int hours = 0;
  int minutes = 0;
};

// Whole hours and minutes of an hour value, as the "%dh %dm" texts show them:
// 291.25 gives 291 h 15 m, 0.9375 gives 0 h 56 m. The minutes get half a hundredth of an hour
// added before truncation so that counter values in sixteenths never fall one minute short.
HoursMinutes MakeHoursMinutes(double hours);

// "%dh %dm" of MakeHoursMinutes.
std::string HoursMinutesText(double hours);

}  // namespace orv
