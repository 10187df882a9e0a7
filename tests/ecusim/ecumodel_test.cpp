#include "ecusim/ecumodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "base/clock.h"
#include "ecu/replylength.h"
#include "ecusim/parameters.h"

namespace orv::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The request with its checksum in byte 5.
Bytes Frame(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4) {
  Bytes f{b0, b1, b2, b3, b4};
  f.push_back(Checksum(f));
  return f;
}

std::uint16_t U16(const Bytes& reply, std::size_t dataIndex) {
  // Data byte d0 follows the status and checksum bytes.
  const std::size_t at = 2 + dataIndex;
  if (at + 1 >= reply.size()) return 0xDEAD;
  return static_cast<std::uint16_t>(reply[at] | (reply[at + 1] << 8));
}

// A good reply of `count` bytes whose data bytes are all zero.
Bytes EmptyReply(std::size_t count) {
  Bytes b(count, 0x00);
  b[0] = 0x09;
  b[1] = 0x09;
  return b;
}

bool ChecksumFits(const Bytes& reply) {
  if (reply.size() < 2) return true;
  unsigned sum = reply[0];
  for (std::size_t i = 2; i < reply.size(); ++i)
    sum += reply[i];
  return static_cast<std::uint8_t>(sum) == reply[1];
}

class EcuModelTest : public ::testing::Test {
 protected:
  Bytes Ask(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4) {
    return ecu.Reply(Frame(b0, b1, b2, b3, b4));
  }
  Bytes Live() { return Ask(0x09, 0x84, 0x00, 0x00, 0x0F); }

  FakeClock clock;
  EcuModel ecu{clock};
};

// Every request the program sends gets the reply length and status it reads, with a checksum
// that fits. The rows run in order on one ECU: the CAN node change needs its first step just
// before the second.
TEST_F(EcuModelTest, EveryCommandOfTheTableGetsItsReplyLengthStatusAndChecksum) {
  struct Row {
    Bytes request;
    std::size_t count;
    std::uint8_t status;
  };
  const Row rows[] = {
      {{0x09, 0x80, 0x00, 0x00, 0x00}, 10, 0x09},  // identification
      {{0x09, 0x81, 0x00, 0x00, 0x00}, 12, 0x09},  // engine hours, rack zero
      {{0x09, 0x81, 0x01, 0x00, 0x00}, 6, 0x09},   // CAN node
      {{0x09, 0x82, 0x00, 0x00, 0x00}, 34, 0x09},  // identification text
      {{0x09, 0x82, 0x01, 0x00, 0x00}, 34, 0x09},  // instrument code
      {{0x09, 0x83, 0x00, 0x00, 0x00}, 18, 0x09},  // error bitmap
      {{0x09, 0x83, 0x02, 0x03, 0x00}, 14, 0x09},  // details of error 3
      {{0x09, 0x83, 0x02, 0x7F, 0x00}, 14, 0x09},  // details of an error not set
      {{0x09, 0x83, 0x01, 0x11, 0x00}, 1, 0x09},   // clear error 17
      {{0x09, 0x83, 0x01, 0xFF, 0xFF}, 1, 0x09},   // clear all
      {{0x09, 0x85, 0x00, 0xB0, 0xF6}, 1, 0x09},   // slot 0: time counter
      {{0x09, 0x85, 0x0F, 0x00, 0xF4}, 1, 0x09},   // slot 15: engine speed
      {{0x09, 0x84, 0x00, 0x00, 0x0F}, 34, 0x09},  // live values, 15 words
      {{0x09, 0x84, 0x00, 0x00, 0x03}, 10, 0x09},  // 2 x 3 + 4
      {{0x09, 0x88, 0x01, 0x00, 0x00}, 1, 0x09},   // tachometer selected
      {{0x09, 0x88, 0x01, 0xEC, 0xFF}, 1, 0x09},   // tachometer step -20
      {{0x09, 0x88, 0x03, 0x00, 0xFF}, 1, 0x09},   // thermometer, first of two
      {{0x09, 0x88, 0x04, 0xFF, 0x00}, 1, 0x09},   // thermometer, second of two
      {{0x09, 0x89, 0x00, 0x0A, 0x00}, 4, 0x09},   // idle speed step
      {{0x09, 0x89, 0x01, 0xF6, 0xFF}, 4, 0x09},   // speed limit step -10
      {{0x09, 0x88, 0x00, 0x00, 0x00}, 1, 0x09},   // end of calibration
      {{0x09, 0x89, 0x02, 0x00, 0x00}, 3, 0x09},   // governor mode
      {{0x09, 0x89, 0x03, 0x01, 0x00}, 3, 0x09},   // switch governor mode
      {{0x09, 0x8A, 0x00, 0x00, 0x00}, 22, 0x09},  // load profile, first block
      {{0x09, 0x8A, 0x04, 0x00, 0x00}, 22, 0x09},  // load profile, last block
      {{0x03, 0x90, 0xF6, 0x00, 0x00}, 1, 0x03},   // CAN node change, first step
      {{0x05, 0x00, 0x00, 0xFF, 0x00}, 6, 0x03},   // CAN node change, second step
  };
  for (const Row& row : rows) {
    Bytes frame = row.request;
    frame.push_back(Checksum(frame));
    const LineAnswer answer = ecu.Exchange(frame);
    SCOPED_TRACE(testing::PrintToString(row.request));
    EXPECT_TRUE(answer.echo);
    ASSERT_EQ(answer.reply.size(), row.count);
    // The length the program's commands and the hub expect for it.
    std::array<std::uint8_t, kRequestSize> framed{};
    std::copy_n(frame.begin(), framed.size(), framed.begin());
    EXPECT_EQ(ReplyLengthOf(framed).count, row.count);
    EXPECT_EQ(answer.reply[0], row.status);
    EXPECT_TRUE(ChecksumFits(answer.reply));
  }
}

TEST_F(EcuModelTest, RequestsTheEcuDoesNotTakeAreRefusedWithAnErrorByte) {
  struct Row {
    const char* what;
    Bytes frame;
    std::uint8_t error;
  };
  Bytes badSum = Frame(0x09, 0x80, 0x00, 0x00, 0x00);
  badSum[5] ^= 0x01;
  const Row rows[] = {
      {"checksum off by one", badSum, 0x1F},
      {"unknown command", Frame(0x09, 0x8B, 0x00, 0x00, 0x00), 0x2F},
      {"unknown family", Frame(0x07, 0x80, 0x00, 0x00, 0x00), 0x2F},
      {"unknown sub-command", Frame(0x09, 0x81, 0x02, 0x00, 0x00), 0x2F},
      {"more words than slots", Frame(0x09, 0x84, 0x00, 0x00, 0x10), 0x2F},
      {"slot 16", Frame(0x09, 0x85, 0x10, 0x00, 0xF4), 0x2F},
      {"error number 128", Frame(0x09, 0x83, 0x02, 0x80, 0x00), 0x2F},
      {"clear error 128", Frame(0x09, 0x83, 0x01, 0x80, 0x00), 0x2F},
      {"load profile block 5", Frame(0x09, 0x8A, 0x05, 0x00, 0x00), 0x2F},
      {"identification with arguments", Frame(0x09, 0x80, 0x00, 0x01, 0x00), 0x2F},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(ecu.Reply(row.frame), Bytes{row.error});
  }
}

TEST_F(EcuModelTest, IdentificationHoursAndTextsCarryTheConfiguredValues) {
  EcuConfig config;
  config.blockVersion = 482;
  config.vin = "WDB1234";
  EcuModel custom(clock, config);

  const Bytes id = custom.Reply(Frame(0x09, 0x80, 0x00, 0x00, 0x00));
  EXPECT_EQ(U16(id, 0), 482);
  EXPECT_EQ(U16(id, 2), config.versionWord1);
  EXPECT_EQ(U16(id, 4), config.versionWord2);
  EXPECT_EQ(U16(id, 6), config.applicationId);

  const Bytes hours = custom.Reply(Frame(0x09, 0x81, 0x00, 0x00, 0x00));
  EXPECT_EQ(U16(hours, 0), config.hours16[0]);
  EXPECT_EQ(U16(hours, 6), config.hours16[3]);
  EXPECT_EQ(U16(hours, 8), config.rackZero * 16);

  const Bytes text = custom.Reply(Frame(0x09, 0x82, 0x00, 0x00, 0x00));
  ASSERT_EQ(text.size(), 34u);
  EXPECT_EQ(std::string(text.begin() + 2, text.begin() + 9), "WDB1234");
  EXPECT_EQ(text[9], 0x00);  // the text ends with a zero byte

  custom.Config().vinProgrammed = false;
  const Bytes blank = custom.Reply(Frame(0x09, 0x82, 0x00, 0x00, 0x00));
  EXPECT_EQ(Bytes(blank.begin() + 2, blank.end()), Bytes(32, 0xFF));

  const Bytes node = custom.Reply(Frame(0x09, 0x81, 0x01, 0x00, 0x00));
  EXPECT_EQ(node[2 + 1], config.canNode);  // in d1
}

TEST_F(EcuModelTest, EngineHoursGrowWhileTheEngineRuns) {
  const std::uint16_t before = U16(Ask(0x09, 0x81, 0x00, 0x00, 0x00), 0);
  clock.Advance(2 * 225000);  // two sixteenths of an hour
  EXPECT_EQ(U16(Ask(0x09, 0x81, 0x00, 0x00, 0x00), 0), before + 2);
}

TEST_F(EcuModelTest, ErrorMemoryStartsWithActiveAndStoredErrorsAndClearingRemovesThem) {
  const auto bitmapHas = [](const Bytes& bitmap, int n) {
    return (bitmap[2 + n / 8] >> (n % 8)) & 1;
  };
  const Bytes bitmap = Ask(0x09, 0x83, 0x00, 0x00, 0x00);
  ASSERT_EQ(bitmap.size(), 18u);
  int active = 0;
  int stored = 0;
  std::vector<int> flagged;
  for (int n = 0; n < 128; ++n) {
    if (!bitmapHas(bitmap, n)) continue;
    flagged.push_back(n);
    const Bytes details = Ask(0x09, 0x83, 0x02, static_cast<std::uint8_t>(n), 0x00);
    ((details[2 + 4] & 0x40) ? active : stored) += 1;
  }
  EXPECT_GE(active, 1);
  EXPECT_GE(stored, 2);
  ASSERT_GE(flagged.size(), 2u);

  // Clearing one removes exactly that one; its details read empty afterwards.
  const int gone = flagged[1];
  ASSERT_EQ(Ask(0x09, 0x83, 0x01, static_cast<std::uint8_t>(gone), 0x00), Bytes{0x09});
  const Bytes after = Ask(0x09, 0x83, 0x00, 0x00, 0x00);
  for (int n : flagged)
    EXPECT_EQ(bitmapHas(after, n), n == gone ? 0 : 1) << "error " << n;
  EXPECT_EQ(Ask(0x09, 0x83, 0x02, static_cast<std::uint8_t>(gone), 0x00), EmptyReply(14));

  // The last error number lives in the top bit of the last bitmap byte.
  ecu.SetError(127, ErrorRecord{});
  EXPECT_EQ(Ask(0x09, 0x83, 0x00, 0x00, 0x00)[2 + 15], 0x80);

  ASSERT_EQ(Ask(0x09, 0x83, 0x01, 0xFF, 0xFF), Bytes{0x09});
  EXPECT_EQ(Ask(0x09, 0x83, 0x00, 0x00, 0x00), EmptyReply(18));
  EXPECT_TRUE(ecu.ErrorNumbers().empty());
}

TEST_F(EcuModelTest, IdleSpeedStepChangesTheIdleSpeedTheEcuReports) {
  ASSERT_EQ(U16(Ask(0x09, 0x89, 0x00, 0x00, 0x00), 0), 800);  // selecting: a step of 0
  EXPECT_EQ(U16(Ask(0x09, 0x89, 0x00, 0x0A, 0x00), 0), 810);
  EXPECT_EQ(U16(Ask(0x09, 0x89, 0x00, 0x0A, 0x00), 0), 820);
  EXPECT_EQ(U16(Ask(0x09, 0x89, 0x00, 0x00, 0x00), 0), 820);  // kept
  EXPECT_EQ(U16(Ask(0x09, 0x89, 0x00, 0xEC, 0xFF), 0), 800);  // -20

  // The engine follows: while idling its speed stays close to the new idle speed.
  Ask(0x09, 0x89, 0x00, 0x64, 0x00);  // +100
  Ask(0x09, 0x85, 0x01, 0x00, 0xF4);  // slot 1: engine speed (0.25 rpm)
  Ask(0x09, 0x85, 0x02, 0x06, 0xF4);  // slot 2: idle speed setpoint
  clock.Advance(10000);               // inside the idle stretch of the duty cycle
  const Bytes live = Live();
  EXPECT_EQ(U16(live, 4), 900);
  EXPECT_NEAR(U16(live, 2) / 4.0, 900.0, 10.0);
}

TEST_F(EcuModelTest, TimeCounterCountsFiveMillisecondUnitsAndWrapsAt45017) {
  struct Step {
    std::uint64_t advanceMs;
    std::uint16_t counter;
  };
  const Step steps[] = {
      {0, 0}, {4, 0}, {1, 1}, {225080 - 5, 45016}, {4, 45016}, {1, 0}, {10, 2},
  };
  for (const Step& s : steps) {
    clock.Advance(s.advanceMs);
    SCOPED_TRACE(clock.TickMs());
    EXPECT_EQ(ecu.TimeCounter(), s.counter);
    EXPECT_EQ(U16(Live(), 0), s.counter);
  }
}

TEST_F(EcuModelTest, SlotAssignmentChoosesWhatTheLiveValuesCarry) {
  // Unassigned channel slots give 0.
  Bytes live = Live();
  for (int k = 1; k <= 15; ++k)
    EXPECT_EQ(U16(live, 2 * k), 0) << "slot " << k;

  Ask(0x09, 0x85, 0x01, 0x06, 0xF4);  // idle speed setpoint
  Ask(0x09, 0x85, 0x0F, 0x52, 0xF4);  // vehicle speed limit, into the last slot
  Ask(0x09, 0x85, 0x07, 0x34, 0x12);  // an address the ECU does not know
  live = Live();
  EXPECT_EQ(U16(live, 2), 800);
  EXPECT_EQ(U16(live, 30), 90);
  const std::uint16_t unknown = U16(live, 14);
  EXPECT_NE(unknown, 0);
  EXPECT_EQ(unknown, UnknownAddressWord(0x1234));

  // Reassigning a slot replaces what it carries; the others stay.
  Ask(0x09, 0x85, 0x01, 0x52, 0xF4);
  live = Live();
  EXPECT_EQ(U16(live, 2), 90);
  EXPECT_EQ(U16(live, 14), unknown);

  // Fewer words asked: only those come.
  const Bytes two = Ask(0x09, 0x84, 0x00, 0x00, 0x01);
  ASSERT_EQ(two.size(), 6u);
  EXPECT_EQ(U16(two, 2), 90);
}

TEST_F(EcuModelTest, LiveValuesMoveLikeARunningEngine) {
  const auto value = [&](std::uint16_t address) {
    const Parameter* p = FindParameter(address);
    EXPECT_NE(p, nullptr);
    const std::uint16_t raw = ecu.LiveWord(address);
    const double v = p->isSigned ? static_cast<std::int16_t>(raw) : raw;
    return std::ldexp(v, -p->shift);
  };
  clock.Advance(10000);  // idling, cold
  const double idleSpeed = value(addr::kEngineSpeed);
  const double coldCoolant = value(addr::kCoolantTemp);
  const double idleOil = value(addr::kOilPressure);
  EXPECT_NEAR(idleSpeed, 800.0, 10.0);
  EXPECT_LT(value(addr::kBoostPressure), 50.0);

  clock.Advance(35000);  // 45 s: high load
  EXPECT_GT(value(addr::kEngineSpeed), 1500.0);
  EXPECT_GT(value(addr::kOilPressure), idleOil);
  EXPECT_GT(value(addr::kBoostPressure), 500.0);

  clock.Advance(900000);  // a quarter of an hour later: warm
  EXPECT_GT(value(addr::kCoolantTemp), coldCoolant + 30.0);

  // Over a whole cycle the speed stays in the engine's range and moves smoothly.
  double previous = value(addr::kEngineSpeed);
  for (int i = 0; i < 90 * 20; ++i) {
    clock.Advance(50);
    const double speed = value(addr::kEngineSpeed);
    ASSERT_GT(speed, 700.0);
    ASSERT_LT(speed, 2100.0);
    ASSERT_LT(std::abs(speed - previous), 40.0) << "at " << clock.TickMs();
    previous = speed;
  }
}

TEST(EcuParameterTable, AddressesAreUniqueAndTheTimeCounterIsListed) {
  std::set<std::uint16_t> seen;
  for (const Parameter& p : ParameterTable()) {
    EXPECT_TRUE(seen.insert(p.address).second) << std::hex << p.address;
    EXPECT_GE(p.shift, 0);
    EXPECT_LE(p.shift, 15);
  }
  EXPECT_GE(seen.size(), 35u);
  EXPECT_TRUE(seen.contains(addr::kTimeCounter));
}

TEST_F(EcuModelTest, FaultSwitchesChangeWhatComesBack) {
  struct Case {
    const char* name;
    Faults faults;
    int answered;  // of four requests; the rest get nothing at all
    bool echo;
    std::size_t length;
    std::uint8_t first;
    bool checksumFits;
    bool timeMoves;
  };
  Faults none;
  Faults drop;
  drop.dropReplies = true;
  Faults echoOnly;
  echoOnly.echoOnly = true;
  Faults badChecksum;
  badChecksum.badChecksum = true;
  Faults errorByte;
  errorByte.errorByte = 0x3F;
  Faults frozen;
  frozen.freezeTime = true;
  Faults vanish;
  vanish.vanishAfter = 2;
  const Case cases[] = {
      {"none", none, 4, true, 34, 0x09, true, true},
      {"drop replies", drop, 0, false, 0, 0, true, false},
      {"echo only", echoOnly, 4, true, 0, 0, true, false},
      {"bad checksum", badChecksum, 4, true, 34, 0x09, false, true},
      {"error byte", errorByte, 4, true, 1, 0x3F, true, false},
      {"frozen time", frozen, 4, true, 34, 0x09, true, false},
      {"vanish after 2", vanish, 2, true, 34, 0x09, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EcuModel model(clock);
    clock.Advance(1000);
    model.SetFaults(c.faults);
    std::vector<LineAnswer> answers;
    for (int i = 0; i < 4; ++i) {
      answers.push_back(model.Exchange(Frame(0x09, 0x84, 0x00, 0x00, 0x0F)));
      clock.Advance(100);
    }
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const LineAnswer& a = answers[static_cast<std::size_t>(i)];
      if (i >= c.answered) {
        EXPECT_FALSE(a.echo);
        EXPECT_TRUE(a.reply.empty());
        continue;
      }
      EXPECT_EQ(a.echo, c.echo);
      ASSERT_EQ(a.reply.size(), c.length);
      if (c.length == 0) continue;
      EXPECT_EQ(a.reply[0], c.first);
      EXPECT_EQ(ChecksumFits(a.reply), c.checksumFits);
    }
    if (c.length == 34) {
      EXPECT_EQ(U16(answers[0].reply, 0) != U16(answers[1].reply, 0), c.timeMoves);
    }
    EXPECT_EQ(model.Vanished(), c.answered < 4 && c.faults.vanishAfter > 0);
  }
}

TEST_F(EcuModelTest, FrozenTimeCounterGoesOnFromWhereItStood) {
  clock.Advance(1000);
  Faults frozen;
  frozen.freezeTime = true;
  ecu.SetFaults(frozen);
  clock.Advance(5000);
  EXPECT_EQ(ecu.TimeCounter(), 200);
  ecu.SetFaults(Faults{});
  clock.Advance(50);
  EXPECT_EQ(ecu.TimeCounter(), 210);
}

TEST_F(EcuModelTest, CanNodeChangesOnlyRightAfterTheFirstStep) {
  struct Case {
    const char* name;
    std::vector<Bytes> requests;  // the last one is the second step
    Bytes lastReply;
    std::uint8_t nodeAfter;
  };
  const Bytes unlock = Frame(0x03, 0x90, 0xF6, 0x00, 0x00);
  const Bytes toZero = Frame(0x05, 0x00, 0x00, 0xFF, 0x00);
  const Bytes other = Frame(0x09, 0x81, 0x01, 0x00, 0x00);
  const Bytes done = {0x03, 0x02, 0x00, 0x00, 0xFF, 0x00};  // status 03, node 0
  const Case cases[] = {
      {"second step alone", {toZero}, {0x6F}, 1},
      {"both steps", {unlock, toZero}, done, 0},
      {"another request in between", {unlock, other, toZero}, {0x6F}, 1},
      {"second step repeated after a lost reply", {unlock, toZero, toZero}, done, 0},
      {"wrong first step", {Frame(0x03, 0x90, 0xF5, 0x00, 0x00), toZero}, {0x6F}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EcuModel model(clock);
    ASSERT_EQ(model.CanNode(), 1);
    Bytes last;
    for (const Bytes& r : c.requests)
      last = model.Reply(r);
    EXPECT_EQ(last, c.lastReply);
    EXPECT_EQ(model.CanNode(), c.nodeAfter);
    EXPECT_EQ(U16(model.Reply(other), 0) >> 8, c.nodeAfter);  // d1 of the CAN node read
  }
  EXPECT_EQ(ecu.Reply(unlock), Bytes{0x03});
}

TEST(EcuModelGovernorMode, OnlyBlockVersionsThatKnowTheModeAnswerIt) {
  struct Case {
    std::uint16_t version;
    bool supported;
  };
  const Case cases[] = {{0, true},   {199, true}, {200, false}, {509, false}, {510, true},
                        {520, true}, {549, true}, {550, false}, {600, false}};
  FakeClock clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(GovernorModeSupported(c.version), c.supported);
    EcuConfig config;
    config.blockVersion = c.version;
    EcuModel model(clock, config);
    const Bytes read = model.Reply(Frame(0x09, 0x89, 0x02, 0x00, 0x00));
    const Bytes change = model.Reply(Frame(0x09, 0x89, 0x03, 0x01, 0x00));
    if (c.supported) {
      EXPECT_EQ(read, (Bytes{0x09, 0x09, 0x00}));
      EXPECT_EQ(change, (Bytes{0x09, 0x0A, 0x01}));
    } else {
      EXPECT_EQ(read, Bytes{0x2F});
      EXPECT_EQ(change, Bytes{0x2F});
      EXPECT_EQ(model.GovernorMode(), 0);
    }
  }
}

TEST(EcuModelGovernorMode, SwitchReportsTheModeInForce) {
  FakeClock clock;
  EcuModel ecu(clock);
  const auto ask = [&](std::uint8_t arg, std::uint8_t m) {
    return ecu.Reply(Frame(0x09, 0x89, arg, m, 0x00));
  };
  EXPECT_EQ(ask(0x03, 0x01), (Bytes{0x09, 0x0A, 0x01}));
  EXPECT_EQ(ask(0x02, 0x00), (Bytes{0x09, 0x0A, 0x01}));
  EXPECT_EQ(ask(0x03, 0x07), (Bytes{0x09, 0x0A, 0x01}));  // no such mode: unchanged
  EXPECT_EQ(ask(0x03, 0x00), (Bytes{0x09, 0x09, 0x00}));

  ecu.Config().refuseModeSwitch = true;  // an engine that has to be stopped first
  EXPECT_EQ(ask(0x03, 0x01), (Bytes{0x09, 0x09, 0x00}));
  EXPECT_EQ(ecu.GovernorMode(), 0);
}

TEST_F(EcuModelTest, LoadProfileBlocksCarryThresholdsAndCells) {
  std::uint16_t previousRpm = 0;
  for (std::uint8_t r = 0; r < 5; ++r) {
    SCOPED_TRACE(static_cast<int>(r));
    const Bytes block = Ask(0x09, 0x8A, r, 0x00, 0x00);
    ASSERT_EQ(block.size(), 22u);
    const std::uint16_t rpm = U16(block, 1);
    EXPECT_GT(rpm, previousRpm);  // speed classes rise
    previousRpm = rpm;
    for (int j = 0; j < 5; ++j) {
      EXPECT_EQ(block[2 + 5 + 3 * j], 20 * j);  // load class thresholds 0, 20, ... 80 %
      EXPECT_GT(U16(block, 6 + 3 * j), 0);
    }
  }
  ecu.Config().loadProfileSupported = false;
  EXPECT_EQ(Ask(0x09, 0x8A, 0x00, 0x00, 0x00), Bytes{0x2F});
}

}  // namespace
}  // namespace orv::sim
