// The command table's reply lengths, which the commands and the communication server share:
// every request of the ECU's vocabulary, the sample request's word count up to where its reply
// no longer fits, and requests the table does not have.

#include "ecu/replylength.h"

#include <gtest/gtest.h>

#include <array>

namespace orv {
namespace {

using Kind = ReplyLength::Kind;

TEST(ReplyLength, EachRequestOfTheTableAndWhatDoesNotFit) {
  struct Case {
    std::array<std::uint8_t, 5> request;
    ReplyLength length;
  };
  const auto known = [](unsigned count) { return ReplyLength{Kind::Known, count}; };
  const ReplyLength tooLong{Kind::TooLong, 0};
  const ReplyLength unknown{Kind::Unknown, 0};
  const Case cases[] = {
      {{0x09, 0x80, 0x00, 0x00, 0x00}, known(10)},   // identification
      {{0x09, 0x81, 0x00, 0x00, 0x00}, known(12)},   // engine hours
      {{0x09, 0x81, 0x01, 0x00, 0x00}, known(6)},    // CAN node
      {{0x09, 0x82, 0x00, 0x00, 0x00}, known(34)},   // identification text
      {{0x09, 0x82, 0x01, 0x00, 0x00}, known(34)},   // instrument code
      {{0x09, 0x83, 0x00, 0x00, 0x00}, known(18)},   // error bitmap
      {{0x09, 0x83, 0x01, 0xFF, 0xFF}, known(1)},    // clear all errors
      {{0x09, 0x83, 0x01, 0x05, 0x00}, known(1)},    // clear error 5
      {{0x09, 0x83, 0x02, 0x05, 0x00}, known(14)},   // details of error 5
      {{0x09, 0x84, 0x00, 0x00, 0x0F}, known(34)},   // live values, 15 words
      {{0x09, 0x84, 0x00, 0x00, 0x00}, known(4)},    // the time counter alone
      {{0x09, 0x84, 0x00, 0x00, 0x7A}, known(248)},  // the most words whose reply fits
      {{0x09, 0x84, 0x00, 0x00, 0x7B}, tooLong},     // 2 x 123 + 4 + 6 = 256 > 255
      {{0x09, 0x84, 0x00, 0x00, 0xFF}, tooLong},
      {{0x09, 0x85, 0x00, 0xB0, 0xF6}, known(1)},   // sampling slot 0
      {{0x09, 0x88, 0x00, 0x00, 0x00}, known(1)},   // end of calibration
      {{0x09, 0x88, 0x01, 0xEC, 0xFF}, known(1)},   // tachometer
      {{0x09, 0x88, 0x03, 0x00, 0xFF}, known(1)},   // thermometer, first of two
      {{0x09, 0x88, 0x04, 0xFF, 0x00}, known(1)},   // thermometer, second of two
      {{0x09, 0x89, 0x00, 0x0A, 0x00}, known(4)},   // idle speed
      {{0x09, 0x89, 0x01, 0xF6, 0xFF}, known(4)},   // speed limit
      {{0x09, 0x89, 0x02, 0x00, 0x00}, known(3)},   // governor mode
      {{0x09, 0x89, 0x03, 0x01, 0x00}, known(3)},   // governor mode switch
      {{0x09, 0x8A, 0x04, 0x00, 0x00}, known(22)},  // load profile block
      {{0x03, 0x90, 0xF6, 0x00, 0x00}, known(1)},   // CAN node change, first step
      {{0x05, 0x01, 0x00, 0xFF, 0x00}, known(6)},   // CAN node change, the number
      {{0x09, 0x7F, 0x00, 0x00, 0x00}, unknown},
      {{0x09, 0x86, 0x00, 0x00, 0x00}, unknown},
      {{0x09, 0x8B, 0x00, 0x00, 0x00}, unknown},
      {{0x03, 0x91, 0x00, 0x00, 0x00}, unknown},
      {{0x00, 0x00, 0x00, 0x00, 0x00}, unknown},
  };
  for (const Case& c : cases) {
    const auto& r = c.request;
    const std::array<std::uint8_t, kRequestSize> framed = {r[0], r[1], r[2], r[3], r[4], 0};
    SCOPED_TRACE(testing::PrintToString(framed));
    EXPECT_EQ(ReplyLengthOf(framed), c.length);
  }
}

}  // namespace
}  // namespace orv
