/*
 * Checks the decoders that turn raw ECU reply bytes into the texts of the information window, then
 * runs the whole read cycle against a simulated ECU. BCD words and bytes, two-character base-36
 * numbers and BCD letter codes are checked first. Those pieces are then combined into the
 * instrument code, the engine hour texts and the bar layout built from the hours, and the software
 * and application id. A fixture wires a fake clock, an ECU model and a simulated port driver into
 * an Exchange. It then checks which requests ReadInformation sends, in what order, and how far it
 * gets when the ECU stops answering.
 */
#include "ecu/ecuinfo.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/clock.h"
#include "base/services.h"
#include "ecusim/ecumodel.h"
#include "ecusim/simportdriver.h"
#include "link/exchange.h"
#include "recorders.h"

namespace orv {
namespace {

// Each nibble must be a decimal digit: 0x1234 reads as 1234, 0x0065 as 65, and a single nibble
// from A to F anywhere makes the whole word nullopt.
TEST(EcuInfoBcd, ReadsHexDigitsAsDecimalAndRejectsAToF) {
  struct Case {
    std::uint16_t value;
    std::optional<int> word;
  };
  const std::vector<Case> cases = {
      {0x1234, 1234},         {0x0000, 0},
      {0x9999, 9999},         {0x0065, 65},
      {0x123A, std::nullopt}, {0xA000, std::nullopt},
      {0x0F00, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BcdWord(c.value), c.word) << std::hex << c.value;
  // BcdByte applies the same rule to two nibbles: 0x90 gives 90, while an A to F nibble in either
  // half (0x5B, 0xB5) gives nullopt.
  EXPECT_EQ(BcdByte(0x65), 65);
  EXPECT_EQ(BcdByte(0x90), 90);
  EXPECT_EQ(BcdByte(0x5B), std::nullopt);
  EXPECT_EQ(BcdByte(0xB5), std::nullopt);
}

TEST(EcuInfoConvertNumb, TwoBase36CharactersOrPlaceholder) {
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "00"},    {9, "09"},    {10, "0A"},   {35, "0Z"},   {36, "10"},
      {1234, "YA"}, {1295, "ZZ"}, {1296, "??"}, {9999, "??"}, {-1, "??"},
  };
  for (const auto& [v, text] : cases)
    EXPECT_EQ(ConvertNumb(v), text) << v;
}

// The byte is read as a BCD number, and 65 to 90 become the ASCII letters, so 0x65 is 'A' and 0x86
// is 'V'. The checks run in this order: above 0x90 gives "0" even for non-BCD bytes such as 0xA0,
// zero gives an empty string, and everything else gives "?".
TEST(EcuInfoGetLetter, BcdCharacterCodes) {
  const std::vector<std::pair<std::uint8_t, std::string>> cases = {
      {0x65, "A"}, {0x90, "Z"}, {0x86, "V"}, {0x79, "O"},  // letters
      {0x91, "0"}, {0xFF, "0"}, {0xA0, "0"},               // above 0x90
      {0x00, ""},                                          // no character
      {0x01, "?"}, {0x64, "?"}, {0x32, "?"},               // codes 1..64: no letter
      {0x6A, "?"}, {0x8F, "?"}, {0x7C, "?"},               // digits A..F: no BCD
  };
  for (const auto& [x, text] : cases)
    EXPECT_EQ(GetLetter(x), text) << std::hex << int{x};
}

// The instrument code the simulated ECU carries by default.
std::vector<std::uint8_t> DefaultCode() {
  // Sixteen bytes; InstrumentCodeText needs all of them, as the shortened copy at the end shows.
  return {0x68, 0x86, 0x75, 0x79, 0x12, 0x04, 0x9E, 0x0A,
          0x05, 0x03, 0x03, 0x01, 0x05, 0x02, 0xCA, 0x07};
}

// By the single-byte cases, the four letters come from d1, d0, d3, d2 in that order. d4/d5 and
// d8/d9 are little-endian BCD words printed with ConvertNumb, and d6/d7 and d14/d15 are
// little-endian binary words. The digits come from d11, d10, d13, d12.
TEST(EcuInfoInstrumentCode, AssemblesTheSixParts) {
  struct Case {
    const char* what;
    std::size_t index;
    std::uint8_t value;
    const char* text;
  };
  const std::vector<Case> cases = {
      // "VDOK" "BG" (0x0412 = 412 = 11*36+16) "2718" "8H" (305) "1" "3" "2" "5" "1994"
      {"as programmed", 0, 0x68, "VDOKBG27188H13251994"},
      {"d4 unprogrammed", 4, 0xFF, "VDOK0027188H13251994"},
      {"d5 unprogrammed", 5, 0xFF, "VDOK0027188H13251994"},
      {"d8 unprogrammed", 8, 0xFF,
       "VDOKBG271800"
       "13251994"},
      {"d9 unprogrammed", 9, 0xFF,
       "VDOKBG271800"
       "13251994"},
      {"first word no BCD", 4, 0x1A, "VDOK??27188H13251994"},
      {"word beyond two characters", 5, 0x20, "VDOK??27188H13251994"},  // 2012
      {"letter code below A", 0, 0x40, "V?OKBG27188H13251994"},
      {"zero letter byte", 3, 0x00, "VDKBG27188H13251994"},
      {"letter byte above 0x90", 2, 0xC0, "VDO0BG27188H13251994"},
      {"d11, d10, d13, d12 in that order", 10, 0xFF, "VDOKBG27188H1255251994"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> d = DefaultCode();
    d[c.index] = c.value;
    EXPECT_EQ(InstrumentCodeText(d), c.text) << c.what;
  }
  std::vector<std::uint8_t> shortCode = DefaultCode();
  shortCode.pop_back();
  // Fifteen bytes produce an empty string rather than a partial code.
  EXPECT_EQ(InstrumentCodeText(shortCode), "");
}

// Packs the five counters as little-endian 16-bit words, the layout DecodeEngineHours reads.
std::vector<std::uint8_t> HoursBytes(std::uint16_t total, std::uint16_t idle, std::uint16_t part,
                                     std::uint16_t high, std::uint16_t rack) {
  std::vector<std::uint8_t> d;
  for (std::uint16_t w : {total, idle, part, high, rack}) {
    d.push_back(static_cast<std::uint8_t>(w & 0xFF));
    d.push_back(static_cast<std::uint8_t>(w >> 8));
  }
  return d;
}

// Counters are in sixteenths of an hour: 0x1234 = 4660 gives 291 h plus 4/16 h, shown as "291h
// 15m". The fifth text is the total minus idle, part and high: 4660 - 1650 - 1720 - 905 = 385,
// shown as "24h 4m". rackZero is the fifth word divided by 16, so 677 * 16 + 15 gives 677.
TEST(EcuInfoHours, TextsAndRest) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> d;
    std::array<std::string, 5> texts;
    int rackZero;
  };
  const std::vector<Case> cases = {
      {"running engine",
       HoursBytes(0x1234, 1650, 1720, 905, 677 * 16 + 15),
       {"291h 15m", "103h 7m", "107h 30m", "56h 34m", "24h 4m"},
       677},
      {"all zero", HoursBytes(0, 0, 0, 0, 0), {"0h 0m", "0h 0m", "0h 0m", "0h 0m", "0h 0m"}, 0},
      {"modes above the total",
       HoursBytes(32, 16, 16, 16, 0),
       {"2h 0m", "1h 0m", "1h 0m", "1h 0m", "0h 0m"},
       0},
      {"fifteen sixteenths",
       HoursBytes(15, 15, 0, 0, 0xFFFF),
       {"0h 56m", "0h 56m", "0h 0m", "0h 0m", "0h 0m"},
       4095},
      {"largest counters",
       HoursBytes(0xFFFF, 0, 0, 0, 0),
       {"4095h 56m", "0h 0m", "0h 0m", "0h 0m", "4095h 56m"},
       0},
  };
  for (const Case& c : cases) {
    const EngineHours h = DecodeEngineHours(c.d);
    EXPECT_EQ(HourTexts(h), c.texts) << c.what;
    EXPECT_EQ(h.rackZero, c.rackZero) << c.what;
  }
  // When the three modes add up to more than the total (48 > 32), the rest is clamped to zero
  // instead of wrapping.
  const EngineHours over = DecodeEngineHours(HoursBytes(32, 16, 16, 16, 0));
  EXPECT_EQ(over.rest16, 0);
  // Nine bytes, one short of five words, leave the counters at zero.
  std::vector<std::uint8_t> shortHours = HoursBytes(1, 1, 1, 1, 1);
  shortHours.pop_back();
  const EngineHours none = DecodeEngineHours(shortHours);
  EXPECT_EQ(none.counter16[0], 0);
}

// The tallest of the four bars is 200 px and scale is pixels per hour; with idle at 2 h, scale is
// 200 / 2 = 100, so the one-hour bar is 100 px. When every bar is zero, one hour is taken as the
// tallest, giving a scale of 200. Each bar stands on the base line, with its shadow 4 px and its
// text 5 px plus the text height above its top.
TEST(EcuInfoBars, GeometryOnTheBaseLine) {
  constexpr int kBase = 300;
  const std::array<int, 4> text = {13, 13, 13, 13};
  struct Case {
    const char* what;
    std::vector<std::uint8_t> d;  // total, idle, part, high
    std::array<int, 4> heights;   // idle, part, high, rest
    float scale;
  };
  const std::vector<Case> cases = {
      {"all zero: one hour is the scale", HoursBytes(0, 0, 0, 0, 0), {0, 0, 0, 0}, 200.0f},
      {"idle tallest", HoursBytes(64, 32, 16, 8, 0), {200, 100, 50, 50}, 100.0f},
      // 200 / 3 pixels an hour: the bar of one hour reaches 66.67 px, its top truncates up
      {"truncated tops", HoursBytes(64, 48, 16, 0, 0), {200, 67, 0, 0}, 200.0f / 3},
      // 1.9375 h: single-precision 200 / 1.9375 times 1.9375 overshoots 200 and would
      // truncate the tallest bars to 201 pixels
      {"equal modes of 31 sixteenths",
       HoursBytes(124, 31, 31, 31, 0),
       {200, 200, 200, 200},
       200.0f / 1.9375f},
      {"modes above the total", HoursBytes(32, 16, 16, 16, 0), {200, 200, 200, 0}, 200.0f},
  };
  for (const Case& c : cases) {
    const EngineHours h = DecodeEngineHours(c.d);
    EXPECT_FLOAT_EQ(BarScale(h), c.scale) << c.what;
    const std::array<BarPlace, 4> bars = LayoutBars(h, kBase, text);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(bars[i].height, c.heights[i]) << c.what << " bar " << i;
      EXPECT_EQ(bars[i].top + bars[i].height, kBase) << c.what;
      EXPECT_EQ(bars[i].shadowTop, bars[i].top - 4) << c.what;
      EXPECT_EQ(bars[i].textTop, bars[i].top - 5 - 13) << c.what;
    }
  }
  // Each text is placed by its own height.
  const auto bars = LayoutBars(DecodeEngineHours(HoursBytes(0, 0, 0, 0, 0)), 250, {1, 2, 3, 4});
  EXPECT_EQ(bars[3].textTop, 250 - 5 - 4);
}

// The version is word 0, then word 2, then word 1, all little-endian: 0x0208 = 520, then d4/d5 =
// 1, then d2/d3 = 3. The application id is d6/d7: 0x7AAF = 31407. The second vector shows d2/d3 =
// 00 01 reading as 256.
TEST(EcuInfoIdentification, SoftwareAndApplicationId) {
  const std::vector<std::uint8_t> d = {0x08, 0x02, 0x03, 0x00, 0x01, 0x00, 0xAF, 0x7A};
  EXPECT_EQ(SoftwareIdText(d), "V520.1.3");
  EXPECT_EQ(ApplicationIdText(d), "31407");
  const std::vector<std::uint8_t> big = {0xFF, 0xFF, 0x00, 0x01, 0x0A, 0x00, 0xFF, 0xFF};
  EXPECT_EQ(SoftwareIdText(big), "V65535.10.256");
  EXPECT_EQ(ApplicationIdText(big), "65535");
}

// The read cycle against the simulated ECU.
class ReadInformationTest : public ::testing::Test {
 protected:
  // One COM port, numbered 1, with a short input timeout and polling paused, so only
  // ReadInformation talks to the ECU.
  ReadInformationTest() {
    port.SetExistingPorts({1});
    port.SetPortAdr(1);
    port.SetInputTimeout(10);
    port.PausePolling();
    port.Connect();
    exchange.SetPort(&port);
  }
  // Detaches the port from the exchange before the members are destroyed.
  ~ReadInformationTest() override { exchange.SetPort(nullptr); }

  // The distinct requests (bytes 0 to 4) in the order they were first sent.
  std::vector<std::vector<std::uint8_t>> DistinctRequests() const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& r : port.Requests()) {
      // Keeps only the first five bytes, dropping the checksum. Only consecutive equal requests
      // are merged, so retries of one request count once.
      std::vector<std::uint8_t> head(r.begin(), r.begin() + 5);
      if (out.empty() || out.back() != head) out.push_back(head);
    }
    return out;
  }

  // Members are built in declaration order, and the ECU model and the port driver take the clock
  // (and the port takes the ECU) in their constructors, so this order must stay.
  FakeClock clock;
  RecordingMessageBoxes boxes;
  sim::EcuModel ecu{clock};
  sim::SimulatedPortDriver port{clock, ecu, 1};
  Exchange exchange{boxes};
};

// Four requests go out once each, with no retries. The failure cases below show that their order
// is hours, identification, instrument code, identification text.
TEST_F(ReadInformationTest, ReadsEverythingInOrder) {
  const InfoReading r = ReadInformation(exchange);
  ASSERT_TRUE(r.hours);
  EXPECT_EQ(r.hours->counter16, ecu.Hours16());
  EXPECT_EQ(r.hours->rackZero, 677);
  EXPECT_EQ(r.softwareId, "V520.1.3");
  EXPECT_EQ(r.applicationId, "31407");
  EXPECT_EQ(r.instrumentCode, "VDOKBG27188H13251994");
  EXPECT_EQ(r.vin, "XTC74051RN0123456");
  const std::vector<std::vector<std::uint8_t>> expected = {{0x09, 0x81, 0x00, 0x00, 0x00},
                                                           {0x09, 0x80, 0x00, 0x00, 0x00},
                                                           {0x09, 0x82, 0x01, 0x00, 0x00},
                                                           {0x09, 0x82, 0x00, 0x00, 0x00}};
  EXPECT_EQ(DistinctRequests(), expected);
  EXPECT_EQ(port.Requests().size(), 4u);
  EXPECT_FALSE(exchange.LinkLostShown);
}

// Each row lets the ECU answer the given number of requests and then vanish. The first missing
// reply ends the cycle and leaves the later fields empty.
TEST_F(ReadInformationTest, AFailedRequestEndsTheCycle) {
  struct Case {
    std::uint32_t answered;  // requests the ECU answers before it is gone
    bool hours, ident, code, vin;
    bool linkLost;  // only the first request raises the link-lost window
  };
  // With three answers the identification text request fails, yet vin still holds an empty string,
  // so only the first three requests decide whether a field is present.
  const std::vector<Case> cases = {
      {0, false, false, false, false, true},
      {1, true, false, false, false, false},
      {2, true, true, false, false, false},
      {3, true, true, true, true, false},
  };
  for (const Case& c : cases) {
    exchange.LinkLostShown = false;
    sim::Faults f;
    f.vanishAfter = c.answered;
    // With zero answers the ECU drops every reply instead of vanishing after a count.
    f.dropReplies = c.answered == 0;
    ecu.SetFaults(f);
    const InfoReading r = ReadInformation(exchange);
    EXPECT_EQ(r.hours.has_value(), c.hours) << c.answered;
    EXPECT_EQ(r.softwareId.has_value(), c.ident) << c.answered;
    EXPECT_EQ(r.applicationId.has_value(), c.ident) << c.answered;
    EXPECT_EQ(r.instrumentCode.has_value(), c.code) << c.answered;
    EXPECT_EQ(r.vin.has_value(), c.vin) << c.answered;
    if (r.vin) {
      EXPECT_EQ(*r.vin, "") << "identification text request failed";
    }
    EXPECT_EQ(exchange.LinkLostShown, c.linkLost) << c.answered;
  }
  // No failure opens a message box; only the link-lost flag reports one.
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ReadInformationTest, UnprogrammedIdentificationText) {
  // With the text not programmed, the cycle reports a fixed phrase instead of the text.
  ecu.Config().vinProgrammed = false;
  EXPECT_EQ(ReadInformation(exchange).vin, "Not programmed");
}

}  // namespace
}  // namespace orv
