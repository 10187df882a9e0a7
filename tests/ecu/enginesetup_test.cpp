// The engine setup against the simulated ECU: what one poll asks and shows, when a mode switch
// is sent and what the user is told, and the two-step CAN node change.

#include "ecu/enginesetup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ecusim/ecumodel.h"
#include "ecusim/sim_line.h"
#include "ecusim/simportdriver.h"
#include "link/exchange.h"
#include "recorders.h"

namespace orv {
namespace {

// One simulated line per test: members are built in declaration order, so the clock and the ECU
// exist before the port driver that uses them, and the exchange exists before the EngineSetup
// built on it. notices collects every text Poll hands to its callback.
struct Line {
  FakeClock clock;
  sim::EcuModel ecu;
  sim::SimulatedPortDriver port{clock, ecu, 1};
  RecordingMessageBoxes boxes;
  Exchange exchange{boxes};
  EngineSetup setup{exchange};
  std::vector<std::string> notices;

  // OpenOnCom1 attaches the port to the exchange, so the Line is ready to poll as soon as it is
  // built.
  explicit Line(const sim::EcuConfig& config = {}) : ecu(clock, config) {
    test::OpenOnCom1(port, exchange);
  }
  void Poll() {
    setup.Poll([this](std::string_view text) { notices.emplace_back(text); });
  }
  // The frames the ECU received, as hex, checksum included.
  std::vector<std::string> Frames() const {
    std::vector<std::string> out;
    for (const auto& frame : port.Requests()) {
      std::string hex;
      for (std::uint8_t b : frame) {
        char buf[4];
        std::snprintf(buf, sizeof buf, hex.empty() ? "%02X" : " %02X", b);
        hex += buf;
      }
      out.push_back(hex);
    }
    return out;
  }
};

// In each frame the last byte is the low byte of the sum of the first five: 0x09 + 0x81 + 0x01 =
// 0x8B.
const std::string kAskCan = "09 81 01 00 00 8B";
const std::string kAskId = "09 80 00 00 00 89";
const std::string kAskMode = "09 89 02 00 00 94";

// The mode commands exist only for block versions 0 to 199 and 510 to 549; the edges 200 and 550
// are already excluded.
TEST(GovernorModeSupport, ByBlockVersion) {
  const struct {
    std::uint16_t version;
    bool supported;
  } cases[] = {{0, true},   {199, true}, {200, false}, {509, false}, {510, true},
               {520, true}, {549, true}, {550, false}, {600, false}, {65535, false}};
  for (const auto& c : cases)
    EXPECT_EQ(GovernorModeSupported(c.version), c.supported) << c.version;
}

TEST(EngineSetupTexts, CanIdAndMode) {
  EXPECT_EQ(CanIdText(std::nullopt), "Current CANID = ?");
  EXPECT_EQ(CanIdText(0), "Current CANID = 0");
  EXPECT_EQ(CanIdText(1), "Current CANID = 1");
  EXPECT_EQ(CanIdText(255), "Current CANID = 255");
  EXPECT_EQ(EngineModeText(EngineMode::NotSupported), "Not supported");
  EXPECT_EQ(EngineModeText(EngineMode::Torque), "Torque Mode (default)");
  EXPECT_EQ(EngineModeText(EngineMode::AllSpeed), "All Speed Governor");
}

// One poll sends the node read, the identification and the mode read, in that order. The default
// ECU is node 1 in torque mode, so only the switch to speed is offered.
TEST(EngineSetupPoll, AsksNodeIdentificationAndMode) {
  Line line;
  line.Poll();
  EXPECT_EQ(line.Frames(), (std::vector<std::string>{kAskCan, kAskId, kAskMode}));
  const EngineSetupView& v = line.setup.View();
  ASSERT_TRUE(v.canId.has_value());
  EXPECT_EQ(*v.canId, 1);
  EXPECT_EQ(v.mode, EngineMode::Torque);
  EXPECT_FALSE(v.toTorqueEnabled);
  EXPECT_TRUE(v.toSpeedEnabled);
  EXPECT_TRUE(line.notices.empty());
  EXPECT_FALSE(line.exchange.LinkLostShown);
}

// Each switch button is offered only when its mode is not in force and the version supports the
// commands. An unsupported version gets just two frames.
TEST(EngineSetupPoll, ModeCommandsOnlyForSupportingVersions) {
  const struct {
    std::uint16_t version;
    std::uint8_t mode;
    EngineMode shown;
  } cases[] = {
      {520, 0, EngineMode::Torque},       {199, 1, EngineMode::AllSpeed},
      {549, 0, EngineMode::Torque},       {600, 0, EngineMode::NotSupported},
      {200, 1, EngineMode::NotSupported}, {550, 0, EngineMode::NotSupported},
  };
  for (const auto& c : cases) {
    sim::EcuConfig config;
    config.blockVersion = c.version;
    config.governorMode = c.mode;
    Line line(config);
    line.Poll();
    const EngineSetupView& v = line.setup.View();
    EXPECT_EQ(v.mode, c.shown) << c.version;
    const bool supported = c.shown != EngineMode::NotSupported;
    EXPECT_EQ(v.toTorqueEnabled, supported && c.mode != 0) << c.version;
    EXPECT_EQ(v.toSpeedEnabled, supported && c.mode == 0) << c.version;
    // An ECU without the mode commands is never asked for its mode.
    EXPECT_EQ(line.Frames().size(), supported ? 3u : 2u) << c.version;
  }
}

// Each CAN button is disabled only when the node already has that number, so node 5 enables both.
TEST(EngineSetupPoll, CanButtonsFollowTheNode) {
  const struct {
    std::uint8_t node;
    bool to0, to1;
  } cases[] = {{0, false, true}, {1, true, false}, {5, true, true}};
  for (const auto& c : cases) {
    sim::EcuConfig config;
    config.canNode = c.node;
    Line line(config);
    line.Poll();
    EXPECT_EQ(line.setup.View().canId, std::optional<std::uint8_t>(c.node));
    EXPECT_EQ(line.setup.View().canTo0Enabled, c.to0) << int(c.node);
    EXPECT_EQ(line.setup.View().canTo1Enabled, c.to1) << int(c.node);
  }
}

// A pending switch goes out after the identification and before the mode read of the same poll, so
// the mode shown afterwards is the one read back. With both pending, torque is sent.
TEST(EngineSetupSwitch, SentAtTheNextPollAndReported) {
  struct Case {
    const char* what;
    std::uint8_t modeBefore;
    bool torque, speed;
    bool refuse;
    std::string frame;
    std::string notice;
    EngineMode after;
  };
  const Case cases[] = {
      {"to speed", 0, false, true, false, "09 89 03 01 00 96", "Mode Switch successfully",
       EngineMode::AllSpeed},
      {"to torque", 1, true, false, false, "09 89 03 00 00 95", "Mode Switch successfully",
       EngineMode::Torque},
      {"both: torque wins", 1, true, true, false, "09 89 03 00 00 95", "Mode Switch successfully",
       EngineMode::Torque},
      {"refused: the mode in force is shown", 0, false, true, true, "09 89 03 01 00 96",
       "Mode Switch not possible - stop engine end retry", EngineMode::Torque},
  };
  for (const Case& c : cases) {
    sim::EcuConfig config;
    config.governorMode = c.modeBefore;
    config.refuseModeSwitch = c.refuse;
    Line line(config);
    if (c.torque) line.setup.RequestTorque();
    if (c.speed) line.setup.RequestSpeed();

    // Captures the view at the moment the notice callback runs, to check what the user sees while
    // the dialog is open.
    EngineSetupView atNotice;
    line.setup.Poll([&](std::string_view text) {
      line.notices.emplace_back(text);
      atNotice = line.setup.View();
    });
    EXPECT_EQ(line.Frames(), (std::vector<std::string>{kAskCan, kAskId, c.frame, kAskMode}))
        << c.what;
    EXPECT_EQ(line.notices, std::vector<std::string>{c.notice}) << c.what;
    // While the dialog is open the node is already shown, the mode not yet.
    EXPECT_TRUE(atNotice.canId.has_value()) << c.what;
    EXPECT_EQ(atNotice.mode, EngineMode::NotSupported) << c.what;
    EXPECT_EQ(line.setup.View().mode, c.after) << c.what;
    // Both pending flags clear after the attempt, even when the ECU refuses.
    EXPECT_FALSE(line.setup.TorquePending() || line.setup.SpeedPending()) << c.what;

    // The request is consumed: the next poll only reads.
    line.port.ClearRequests();
    line.Poll();
    EXPECT_EQ(line.Frames(), (std::vector<std::string>{kAskCan, kAskId, kAskMode})) << c.what;
    EXPECT_EQ(line.notices.size(), 1u) << c.what;
  }
}

// A request waits, without any notice, while the version does not support switching or the
// identification cannot be read. It goes out on the first poll where both succeed.
TEST(EngineSetupSwitch, WaitsWhileTheVersionIsUnknownOrUnsupported) {
  Line line;
  line.ecu.Config().blockVersion = 600;
  line.setup.RequestSpeed();
  line.Poll();
  EXPECT_TRUE(line.setup.SpeedPending());
  EXPECT_TRUE(line.notices.empty());

  // Identification lost: still pending.
  line.ecu.Config().blockVersion = 520;
  sim::Faults drop;
  drop.dropReplies = true;
  line.ecu.SetFaults(drop);
  line.Poll();
  EXPECT_TRUE(line.setup.SpeedPending());
  // Failed replies clear the shown node and mode, so stale values are not left on screen.
  EXPECT_FALSE(line.setup.View().canId.has_value());
  EXPECT_EQ(line.setup.View().mode, EngineMode::NotSupported);

  line.ecu.SetFaults({});
  line.Poll();
  EXPECT_FALSE(line.setup.SpeedPending());
  EXPECT_EQ(line.notices, std::vector<std::string>{"Mode Switch successfully"});
  EXPECT_EQ(line.ecu.GovernorMode(), 1);
}

// Each failing read is retried 20 times. When the node read fails the identification is still
// asked (20 + 20 = 40), but a failed identification skips the mode read (1 + 20 = 21). A failed
// switch also skips the mode read (2 + 20 = 22).
TEST(EngineSetupPoll, FailuresShowPlaceholdersWithoutLinkLost) {
  struct Case {
    const char* what;
    std::uint32_t answered;  // requests the ECU answers before it is gone
    bool switchPending;
    bool canRead;
    std::size_t framesSent;
  };
  // Each failing request is tried 20 times.
  const Case cases[] = {
      {"nothing answers", 0, false, false, 40},
      {"identification fails", 1, false, true, 21},
      {"mode read fails", 2, false, true, 22},
      {"switch fails", 2, true, true, 22},
  };
  for (const Case& c : cases) {
    Line line;
    // An empty callback is passed; the good poll first fills the view, so every row checks that
    // the failure resets it.
    line.setup.Poll({});  // a good poll first: the failure must undo what it showed
    ASSERT_EQ(line.setup.View().mode, EngineMode::Torque);
    line.port.ClearRequests();
    if (c.switchPending) line.setup.RequestSpeed();
    sim::Faults f;
    if (c.answered == 0)
      f.dropReplies = true;
    else
      f.vanishAfter = c.answered;
    line.ecu.SetFaults(f);
    line.Poll();
    const EngineSetupView& v = line.setup.View();
    EXPECT_EQ(v.canId.has_value(), c.canRead) << c.what;
    // canTo0 follows canRead only because the default node is 1; with the node unknown both CAN
    // buttons are disabled.
    EXPECT_EQ(v.canTo0Enabled, c.canRead) << c.what;
    EXPECT_FALSE(v.canTo1Enabled) << c.what;
    EXPECT_EQ(v.mode, EngineMode::NotSupported) << c.what;
    EXPECT_FALSE(v.toTorqueEnabled || v.toSpeedEnabled) << c.what;
    EXPECT_TRUE(line.notices.empty()) << c.what;
    EXPECT_EQ(line.port.Requests().size(), c.framesSent) << c.what;
    EXPECT_FALSE(line.exchange.LinkLostShown) << c.what;
    EXPECT_TRUE(line.boxes.boxes.empty()) << c.what;
  }
}

// The first frame is the same for every target node, and the second carries the node in d1. Each
// frame ends in its checksum byte (0x05 + 0x01 + 0xFF = 0x105, giving 05). SetCanNode returns true
// once the ECU holds the new node.
TEST(EngineSetupCan, TwoStepsThenThePollShowsTheNewNode) {
  const struct {
    std::uint8_t n;
    std::string second;
  } cases[] = {{0, "05 00 00 FF 00 04"}, {1, "05 01 00 FF 00 05"}};
  for (const auto& c : cases) {
    sim::EcuConfig config;
    config.canNode = 5;
    Line line(config);
    EXPECT_TRUE(line.setup.SetCanNode(c.n));
    EXPECT_EQ(line.Frames(), (std::vector<std::string>{"03 90 F6 00 00 89", c.second}));
    EXPECT_EQ(line.ecu.CanNode(), c.n);
    line.Poll();
    EXPECT_EQ(line.setup.View().canId, std::optional<std::uint8_t>(c.n));
    EXPECT_EQ(line.setup.View().canTo0Enabled, c.n != 0);
    EXPECT_EQ(line.setup.View().canTo1Enabled, c.n != 1);
  }
}

// An error byte in every reply makes the first step fail after 20 tries. The second step is never
// sent, the node stays 1, and the link-lost window does not open.
TEST(EngineSetupCan, NoSecondStepWhenTheFirstFails) {
  Line line;
  sim::Faults refuse;
  refuse.errorByte = 0x2F;
  line.ecu.SetFaults(refuse);
  EXPECT_FALSE(line.setup.SetCanNode(0));
  const auto frames = line.Frames();
  ASSERT_EQ(frames.size(), 20u);
  for (const auto& f : frames)
    EXPECT_EQ(f, "03 90 F6 00 00 89");
  EXPECT_EQ(line.ecu.CanNode(), 1);
  EXPECT_FALSE(line.exchange.LinkLostShown);
}

// After Reset, the next poll sends only the three reads and shows no notice.
TEST(EngineSetupSwitch, ResetDropsPendingRequests) {
  Line line;
  line.setup.RequestTorque();
  line.setup.RequestSpeed();
  line.setup.Reset();
  EXPECT_FALSE(line.setup.TorquePending() || line.setup.SpeedPending());
  line.Poll();
  EXPECT_TRUE(line.notices.empty());
  EXPECT_EQ(line.Frames().size(), 3u);
}

}  // namespace
}  // namespace orv
