// Instrument calibration against the simulated ECU: the exact frames of every selection and
// step, what the ECU makes of them, and what a failing line leaves behind.

#include "ecu/instruments.h"

#include <gtest/gtest.h>

#include <vector>

#include "ecusim/ecumodel.h"
#include "ecusim/sim_line.h"
#include "ecusim/simportdriver.h"
#include "link/exchange.h"
#include "link/recording_linklost.h"
#include "recorders.h"

namespace orv {
namespace {

using Frame = std::vector<std::uint8_t>;
using Frames = std::vector<Frame>;

// Each case pins the frames for one step. Bytes 3 and 4 carry the delta as a little-endian 16-bit
// two's-complement word, so -20 becomes 0xFFEC, sent as 0xEC, 0xFF, and 20 becomes 0x14, 0x00. The
// number beside each frame equals the reply length that replylength_test expects for the same
// request: 1 for the 0x88 commands and 4 for the 0x89 ones.
TEST(InstrumentRequests, StepFramesFollowTheCommandTable) {
  struct Case {
    int index;
    int delta;
    std::vector<InstrumentRequest> want;
  };
  // The thermometer splits its delta over two frames: the first carries it in byte 4 and the
  // second in byte 3. A delta of -1 therefore puts 0xFF in each. Indices -1 and 4 lie outside the
  // table and give no requests at all.
  const Case cases[] = {
      {kInstrTachometer, 0, {{{0x09, 0x88, 0x01, 0x00, 0x00}, 1}}},
      {kInstrTachometer, -20, {{{0x09, 0x88, 0x01, 0xEC, 0xFF}, 1}}},
      {kInstrTachometer, 20, {{{0x09, 0x88, 0x01, 0x14, 0x00}, 1}}},
      {kInstrThermometer,
       0,
       {{{0x09, 0x88, 0x03, 0x00, 0x00}, 1}, {{0x09, 0x88, 0x04, 0x00, 0x00}, 1}}},
      {kInstrThermometer,
       -1,
       {{{0x09, 0x88, 0x03, 0x00, 0xFF}, 1}, {{0x09, 0x88, 0x04, 0xFF, 0x00}, 1}}},
      {kInstrThermometer,
       1,
       {{{0x09, 0x88, 0x03, 0x00, 0x01}, 1}, {{0x09, 0x88, 0x04, 0x01, 0x00}, 1}}},
      {kInstrIdleSpeed, 0, {{{0x09, 0x89, 0x00, 0x00, 0x00}, 4}}},
      {kInstrIdleSpeed, 10, {{{0x09, 0x89, 0x00, 0x0A, 0x00}, 4}}},
      {kInstrIdleSpeed, -10, {{{0x09, 0x89, 0x00, 0xF6, 0xFF}, 4}}},
      {kInstrSpeedLimit, 0, {{{0x09, 0x89, 0x01, 0x00, 0x00}, 4}}},
      {kInstrSpeedLimit, -10, {{{0x09, 0x89, 0x01, 0xF6, 0xFF}, 4}}},
      {-1, 10, {}},
      {4, 10, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InstrumentStepRequests(c.index, c.delta), c.want)
        << "instrument " << c.index << " delta " << c.delta;
  }
  // The end request is command 0x88 with subcommand 0 and a zero payload.
  EXPECT_EQ(EndCalibrationRequest(), (InstrumentRequest{{0x09, 0x88, 0x00, 0x00, 0x00}, 1}));
}

// The tachometer's step of -20 is the delta that Up sends in TachometerPgUpSendsMinusTwenty. For
// index 4 the empty hint prefix makes the hint check always pass, so that case only checks a step
// of 0 and no value field.
TEST(InstrumentRequests, StepsHintsAndValueFields) {
  struct Case {
    int index;
    int step;
    bool showsValue;
    std::u16string hintStart;
  };
  const Case cases[] = {
      {kInstrTachometer, -20, false, u"Tachometer should display 4000 rpm."},
      {kInstrThermometer, 1, false,
       u"Temperature instrument should display 105\u00B0C/221\u00B0F."},
      {kInstrIdleSpeed, 10, true, u"Set engine speed"},
      {kInstrSpeedLimit, 10, true, u"Set the limit for the vehicle speed"},
      {4, 0, false, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InstrumentStep(c.index), c.step) << c.index;
    EXPECT_EQ(InstrumentShowsValue(c.index), c.showsValue) << c.index;
    EXPECT_EQ(InstrumentHint(c.index).substr(0, c.hintStart.size()), c.hintStart) << c.index;
  }
}

// The speed limit can only be appended as the last name, so the first three names and their order
// do not depend on the flag.
TEST(InstrumentRequests, SpeedLimitIsListedOnlyWhenEnabled) {
  const std::vector<std::u16string> three = {u"RPM calibration", u"Thermometer calibration",
                                             u"Idle speed setting"};
  EXPECT_EQ(InstrumentNames(false), three);
  EXPECT_EQ(InstrumentCount(false), 3);
  std::vector<std::u16string> four = three;
  four.push_back(u"Maximum vehicle speed");
  EXPECT_EQ(InstrumentNames(true), four);
  EXPECT_EQ(InstrumentCount(true), 4);
}

// The exchange on the simulated ECU, with a link-lost window that only records.
struct Line {
  FakeClock clock;
  sim::EcuModel ecu{clock};
  // The ECU model and the port driver run on the same fake clock, so timeouts and retries advance
  // only when a test moves it.
  sim::SimulatedPortDriver port{clock, ecu, 1};
  RecordingMessageBoxes boxes;
  test::RecordingLinkLost window;
  Exchange exchange{boxes};

  // With the link-lost view installed, a lost line is reported to the recording window; the tests
  // then read it through window.shown and window.closed.
  Line() {
    test::OpenOnCom1(port, exchange);
    exchange.SetLinkLostView(&window);
  }
  // Bytes 0 to 4 of every frame the ECU received, in order; forgets them.
  Frames Sent() {
    Frames frames;
    for (const auto& r : port.Requests())
      frames.emplace_back(r.begin(), r.begin() + std::min<std::size_t>(r.size(), 5));
    // Clearing makes each call return only the frames sent since the previous call. A bare
    // line.Sent() therefore just discards the frames sent by a Choose.
    port.ClearRequests();
    return frames;
  }
  // Setting the sim's errorByte fault makes every later exchange fail, as the failure tests below
  // rely on.
  void FailEveryRequest() {
    sim::Faults f;
    f.errorByte = 0x3F;
    ecu.SetFaults(f);
  }
};

// Choose sends a zero-delta frame before any step. Up adds 1 to the counter and Down subtracts 1.
// The ECU trim is the sum of the sent deltas: -20 + 20 + 20 = 20. The tachometer shows no value,
// so LastValue stays empty.
TEST(InstrumentCalibration, TachometerPgUpSendsMinusTwenty) {
  Line line;
  int index = 0;
  InstrumentCalibration cal(line.exchange, index, false);
  ASSERT_TRUE(cal.Choose(kInstrTachometer));
  EXPECT_EQ(line.Sent(), (Frames{{0x09, 0x88, 0x01, 0x00, 0x00}}));
  EXPECT_TRUE(cal.Up());
  EXPECT_EQ(cal.Counter(), 1);
  EXPECT_EQ(line.Sent(), (Frames{{0x09, 0x88, 0x01, 0xEC, 0xFF}}));
  EXPECT_TRUE(cal.Down());
  EXPECT_TRUE(cal.Down());
  EXPECT_EQ(cal.Counter(), -1);
  EXPECT_EQ(line.ecu.TachometerTrim(), 20);
  EXPECT_FALSE(cal.LastValue().has_value());
}

// One Down sends the pair with delta -1, and the ECU applies -1 to both thermometer trims.
TEST(InstrumentCalibration, ThermometerStepIsAPairOfRequests) {
  Line line;
  int index = kInstrThermometer;
  InstrumentCalibration cal(line.exchange, index, false);
  ASSERT_TRUE(cal.Choose(kInstrThermometer));
  EXPECT_EQ(line.Sent(), (Frames{{0x09, 0x88, 0x03, 0x00, 0x00}, {0x09, 0x88, 0x04, 0x00, 0x00}}));
  EXPECT_TRUE(cal.Down());
  EXPECT_EQ(cal.Counter(), -1);
  EXPECT_EQ(line.Sent(), (Frames{{0x09, 0x88, 0x03, 0x00, 0xFF}, {0x09, 0x88, 0x04, 0xFF, 0x00}}));
  EXPECT_EQ(line.ecu.ThermometerTrim(), (std::array<int, 2>{-1, -1}));
}

// Choose reads the current idle speed into LastValue. Each step then sends +10 and LastValue
// follows the ECU, giving before + 20 after two Ups and before + 10 after one Down.
TEST(InstrumentCalibration, IdleSpeedStepsChangeTheEngineAndReportIt) {
  Line line;
  const int before = line.ecu.IdleSpeed();
  int index = 0;
  InstrumentCalibration cal(line.exchange, index, false);
  ASSERT_TRUE(cal.Choose(kInstrIdleSpeed));
  EXPECT_EQ(cal.LastValue(), before);
  line.Sent();
  EXPECT_TRUE(cal.Up());
  EXPECT_TRUE(cal.Up());
  EXPECT_EQ(line.Sent(), (Frames{{0x09, 0x89, 0x00, 0x0A, 0x00}, {0x09, 0x89, 0x00, 0x0A, 0x00}}));
  EXPECT_EQ(line.ecu.IdleSpeed(), before + 20);
  EXPECT_EQ(cal.LastValue(), before + 20);
  EXPECT_TRUE(cal.Down());
  EXPECT_EQ(line.ecu.IdleSpeed(), before + 10);
  EXPECT_EQ(cal.LastValue(), before + 10);
}

// With the limit disabled, Choose refuses the fourth instrument: it sends nothing and leaves the
// caller's index at 0.
TEST(InstrumentCalibration, SpeedLimitOnlyWhenEnabled) {
  Line line;
  int index = 0;
  InstrumentCalibration off(line.exchange, index, false);
  EXPECT_FALSE(off.Choose(kInstrSpeedLimit));
  EXPECT_TRUE(line.Sent().empty());
  EXPECT_EQ(index, 0);

  InstrumentCalibration on(line.exchange, index, true);
  ASSERT_TRUE(on.Choose(kInstrSpeedLimit));
  EXPECT_EQ(line.Sent(), (Frames{{0x09, 0x89, 0x01, 0x00, 0x00}}));
  EXPECT_EQ(on.LastValue(), line.ecu.VehicleSpeedLimit());
  const int before = line.ecu.VehicleSpeedLimit();
  EXPECT_TRUE(on.Up());
  EXPECT_EQ(line.ecu.VehicleSpeedLimit(), before + 10);
  EXPECT_EQ(on.LastValue(), before + 10);
  // A later session without the limit does not carry the fourth instrument over.
  InstrumentCalibration later(line.exchange, index, false);
  EXPECT_EQ(later.Index(), kInstrTachometer);
}

// The index is the caller's variable, which Choose writes. It keeps the choice after the session
// is destroyed, while the next session starts its counter at 0.
TEST(InstrumentCalibration, ChosenInstrumentOutlivesTheSession) {
  Line line;
  int index = 0;
  {
    InstrumentCalibration cal(line.exchange, index, false);
    ASSERT_TRUE(cal.Choose(kInstrIdleSpeed));
    cal.Up();
  }
  EXPECT_EQ(index, kInstrIdleSpeed);
  InstrumentCalibration next(line.exchange, index, false);
  EXPECT_EQ(next.Index(), kInstrIdleSpeed);
  EXPECT_EQ(next.Counter(), 0);
  // Choosing another instrument starts its counter again, with no end request in between.
  ASSERT_TRUE(next.Choose(kInstrIdleSpeed));
  next.Up();
  line.Sent();
  ASSERT_TRUE(next.Choose(kInstrTachometer));
  EXPECT_EQ(next.Counter(), 0);
  EXPECT_EQ(line.Sent(), (Frames{{0x09, 0x88, 0x01, 0x00, 0x00}}));
}

// The counter moves even when the step fails, to 1 after Up and then to 0 after Down. LastValue
// keeps the value read at Choose.
TEST(InstrumentCalibration, FailedStepKeepsCounterAndValue) {
  Line line;
  int index = 0;
  InstrumentCalibration cal(line.exchange, index, false);
  ASSERT_TRUE(cal.Choose(kInstrIdleSpeed));
  const auto value = cal.LastValue();
  line.FailEveryRequest();
  EXPECT_FALSE(cal.Up());
  EXPECT_EQ(cal.Counter(), 1);
  EXPECT_EQ(cal.LastValue(), value);
  EXPECT_EQ(line.window.shown, std::vector<std::string>{"Command is canceled."});
  // Further failures leave the one link-lost window as it is.
  EXPECT_FALSE(cal.Down());
  EXPECT_EQ(cal.Counter(), 0);
  EXPECT_EQ(line.window.shown.size(), 1u);
}

// When the first frame of the pair keeps failing, the second is never sent; the sent frames are
// only retries of the first with delta +1. Both trims stay 0.
TEST(InstrumentCalibration, ThermometerSecondRequestNeedsTheFirst) {
  Line line;
  int index = 0;
  InstrumentCalibration cal(line.exchange, index, false);
  ASSERT_TRUE(cal.Choose(kInstrThermometer));
  line.Sent();
  line.FailEveryRequest();
  EXPECT_FALSE(cal.Up());
  const Frames sent = line.Sent();
  ASSERT_FALSE(sent.empty());
  for (const Frame& f : sent)
    EXPECT_EQ(f, (Frame{0x09, 0x88, 0x03, 0x00, 0x01}));  // retries of the first only
  EXPECT_EQ(line.ecu.ThermometerTrim(), (std::array<int, 2>{0, 0}));
}

// End normally sends the end request. Once the line is marked lost, End sends nothing and returns
// false, and it closes the link-lost window exactly once.
TEST(InstrumentCalibration, EndSendsTheEndRequestUnlessTheLinkIsLost) {
  {
    Line line;
    int index = 0;
    InstrumentCalibration cal(line.exchange, index, false);
    EXPECT_TRUE(cal.End());
    EXPECT_EQ(line.Sent(), (Frames{{0x09, 0x88, 0x00, 0x00, 0x00}}));
  }
  {
    Line line;
    int index = 0;
    InstrumentCalibration cal(line.exchange, index, false);
    line.FailEveryRequest();
    EXPECT_FALSE(cal.Choose(kInstrTachometer));
    ASSERT_TRUE(line.exchange.LinkLostShown);
    line.Sent();
    EXPECT_FALSE(cal.End());
    EXPECT_TRUE(line.Sent().empty());
    EXPECT_FALSE(line.exchange.LinkLostShown);
    EXPECT_EQ(line.window.closed, 1);
  }
}

}  // namespace
}  // namespace orv
