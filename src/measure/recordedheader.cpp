#include "measure/recordedheader.h"

// The engine hours of a recording that no load mode accounts for.

namespace orv {

std::int32_t HoursRestOf(const std::array<std::uint16_t, 5>& hoursWords) {
  return static_cast<std::int32_t>(hoursWords[0]) - hoursWords[1] - hoursWords[2] - hoursWords[3];
}

}  // namespace orv
