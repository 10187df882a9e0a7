#include "ecu/replylength.h"

namespace orv {

namespace {

ReplyLength Known(unsigned count) {
  if (count > kMaxReplyCount) return {ReplyLength::Kind::TooLong, 0};
  return {ReplyLength::Kind::Known, count};
}

// Data bytes of a reply: status and checksum come first.
constexpr unsigned WithData(unsigned dataBytes) {
  return dataBytes + 2;
}

}  // namespace

ReplyLength ReplyLengthOf(std::span<const std::uint8_t, kRequestSize> r) {
  if (r[0] == 0x03 && r[1] == 0x90) return Known(1);  // CAN node change, first step: status only
  if (r[0] == 0x05) return Known(WithData(4));        // CAN node change, the new number
  if (r[0] != 0x09) return {};
  const std::uint8_t sub = r[2];
  switch (r[1]) {
    case 0x80:  // identification
      return Known(WithData(8));
    case 0x81:  // engine hours and rack zero; the CAN node
      return Known(sub == 0 ? WithData(10) : WithData(4));
    case 0x82:  // identification text; instrument code, as long
      return Known(WithData(32));
    case 0x83:  // error bitmap; clearing; details of one error
      return Known(sub == 0 ? WithData(16) : sub == 1 ? 1 : WithData(12));
    case 0x84:  // live values: the time counter and byte 4's number of words
      return Known(WithData(2 + 2u * r[4]));
    case 0x85:  // a sampling slot
    case 0x88:  // the gauges and the end of calibration
      return Known(1);
    case 0x89:  // idle speed and speed limit steps; governor mode
      return Known(sub <= 1 ? WithData(2) : WithData(1));
    case 0x8A:  // one block of the load profile
      return Known(WithData(20));
    default:
      return {};
  }
}

}  // namespace orv
