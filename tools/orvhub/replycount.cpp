/*
 * Picks the reply length by the request's first byte, and for 0x09 requests by its second and
 * third bytes.
 */
#include "orvhub/replycount.h"

namespace orv::hub {

std::optional<unsigned> ReplyCountFor(std::span<const std::uint8_t, 6> r) {
  if (r[0] == 0x03 && r[1] == 0x90) return 1u;  // CAN node change, first step
  if (r[0] == 0x05) return 6u;                  // CAN node change, the new number
  if (r[0] != 0x09) return std::nullopt;
  const std::uint8_t sub = r[2];
  switch (r[1]) {
    case 0x80:
      return 10u;
    case 0x81:
      return sub == 0 ? 12u : 6u;
    case 0x82:
      return 34u;
    case 0x83:
      return sub == 0 ? 18u : sub == 1 ? 1u : 14u;
    case 0x84:
      // Grows with the fifth byte: r[4] = 5 gives 2 * 5 + 4 = 14.
      return 2u * r[4] + 4u;
    case 0x85:
    case 0x88:
      return 1u;
    case 0x89:
      return sub <= 1 ? 4u : 3u;
    case 0x8A:
      return 22u;
    default:
      return std::nullopt;
  }
}

}  // namespace orv::hub
