// The exchange against the simulated ECU in-process: every fault of the line ends the way the
// user is told about it, and a good line costs no more time than its bytes need.

#include <gtest/gtest.h>

#include "ecu/ecucommands.h"
#include "ecusim/ecumodel.h"
#include "ecusim/sim_line.h"
#include "ecusim/simportdriver.h"
#include "link/exchange.h"
#include "link/portselect.h"
#include "recorders.h"
#include "recording_linklost.h"

namespace orv {
namespace {

using Window = test::RecordingLinkLost;

struct Line {
  FakeClock clock;
  sim::EcuModel ecu{clock};
  sim::SimulatedPortDriver port{clock, ecu, 1};
  RecordingMessageBoxes boxes;
  Window window;
  Exchange exchange{boxes, clock};

  Line() {
    test::OpenOnCom1(port, exchange);
    exchange.SetLinkLostView(&window);
  }
  bool Identify(bool showLinkLost = true) {
    exchange.SetRequest(0x09, 0x80, 0x00, 0x00, 0x00);
    return exchange.ComSendReceive(6, 10, 0x09, 0, showLinkLost);
  }
};

TEST(ExchangeWithSimulator, IdentificationGivesTheBlockVersion) {
  Line line;
  ASSERT_TRUE(line.Identify());
  EXPECT_EQ(line.exchange.D16(0), 520);
  EXPECT_EQ(line.port.Requests().size(), 1u);
}

TEST(ExchangeWithSimulator, EveryFaultEndsWithItsText) {
  const std::string lost = "Connection to ECU lost, please check cables and wires!";
  struct Case {
    const char* what;
    sim::Faults faults;
    std::string text;
  };
  sim::Faults drop, echo, checksum, canceled, access, vanish;
  drop.dropReplies = true;
  echo.echoOnly = true;
  checksum.badChecksum = true;
  canceled.errorByte = 0x3F;
  access.errorByte = 0x6F;
  vanish.vanishAfter = 3;
  const Case cases[] = {{"drop", drop, lost},
                        {"echo only", echo, lost},
                        {"bad checksum", checksum, "Checksum error."},
                        {"command canceled", canceled, "Command is canceled."},
                        {"access restriction", access, "Access restriction."},
                        {"vanish", vanish, lost}};
  for (const auto& c : cases) {
    Line line;
    ASSERT_TRUE(line.Identify()) << c.what;  // a good exchange first: the checksum was good
    line.ecu.SetFaults(c.faults);
    // A vanishing ECU still answers the requests before it goes.
    for (std::uint32_t i = 0; i < c.faults.vanishAfter; ++i)
      EXPECT_TRUE(line.Identify());
    EXPECT_FALSE(line.Identify()) << c.what;
    EXPECT_EQ(line.exchange.LastExchangeError, c.text) << c.what;
    EXPECT_EQ(line.window.shown, std::vector<std::string>{c.text}) << c.what;
    EXPECT_FALSE(line.Identify()) << c.what;
    EXPECT_EQ(line.window.shown.size(), 1u) << c.what;

    // The ECU back to health: the next exchange closes the window and asks for the channels.
    if (std::string_view(c.what) == "vanish") continue;
    line.ecu.SetFaults({});
    EXPECT_TRUE(line.Identify()) << c.what;
    EXPECT_EQ(line.window.closed, 1) << c.what;
    EXPECT_TRUE(line.exchange.ResendChannels) << c.what;
    EXPECT_TRUE(line.boxes.boxes.empty()) << c.what;
  }
}

// The late end of an earlier reply waits in the input queue: the next exchange drops it instead
// of reading it as its own reply and going out of step for all its attempts.
TEST(ExchangeWithSimulator, LateBytesOfAnEarlierReplyAreDropped) {
  Line line;
  const std::uint8_t late[] = {0x09, 0x22, 0x00, 0x11, 0x09, 0x80, 0x00};
  line.port.InjectStrayBytes(late);
  ASSERT_TRUE(line.Identify());
  EXPECT_EQ(line.exchange.D16(0), 520);
  EXPECT_EQ(line.port.Requests().size(), 1u);
}

TEST(ExchangeWithSimulator, PulledAdapterShowsTheLinkLostWindowAndComesBack) {
  Line line;
  ASSERT_TRUE(line.Identify());
  line.port.SetWritesFail(true);
  EXPECT_FALSE(line.Identify());
  EXPECT_FALSE(line.Identify());
  EXPECT_TRUE(line.boxes.boxes.empty());
  EXPECT_EQ(line.window.shown,
            std::vector<std::string>{"Fails to transfer data to electronic block."});
  EXPECT_EQ(line.port.Requests().size(), 1u);

  line.port.SetWritesFail(false);
  line.clock.Advance(kReopenEveryMs);
  EXPECT_TRUE(line.Identify());
  EXPECT_EQ(line.exchange.D16(0), 520);
  EXPECT_TRUE(line.port.Connected());
  EXPECT_TRUE(line.boxes.boxes.empty());
}

// Paced like the real line on a fake clock: a sample exchange takes the time of its 46 bytes
// and no more, where a fixed sleep before reading would take at least twice as long.
TEST(ExchangeWithSimulator, GoodExchangeTakesOnlyTheLinesTime) {
  Line line;
  line.port.SetPaced(true);
  line.exchange.SetRequest(0x09, 0x85, 0x00, 0xB0, 0xF6);
  ASSERT_TRUE(line.exchange.ComSendReceive(6, 1, 0x09, 0, true));
  const std::uint64_t start = line.clock.TickMs();
  line.exchange.SetRequest(0x09, 0x84, 0x00, 0x00, 0x0F);
  ASSERT_TRUE(line.exchange.ComSendReceive(6, 34, 0x09, 0, true));
  const std::uint64_t took = line.clock.TickMs() - start;
  EXPECT_GE(took, 11u);  // 46 bytes at 38400 baud: 11.98 ms
  EXPECT_LE(took, 14u);
}

TEST(AutodetectWithSimulator, FindsTheEcuOnCom3) {
  FakeClock clock;
  sim::EcuModel ecu{clock};
  sim::SimulatedPortDriver port{clock, ecu, 3};
  port.SetExistingPorts({2, 3, 5});
  port.SetInputTimeout(10);
  const AutodetectResult r =
      Autodetect(port, kIdentificationFrame, kIdentificationProbeReplyBytes, {});
  EXPECT_EQ(r.foundPort, 3);
  EXPECT_EQ(r.rows[0], ProbeState::NotExisting);
  EXPECT_EQ(r.rows[1], ProbeState::NotConnected);
  EXPECT_EQ(r.rows[2], ProbeState::Connected);
  EXPECT_EQ(r.rows[3], ProbeState::NotTested);
  EXPECT_TRUE(port.Connected());
  ASSERT_EQ(port.Requests().size(), 1u);
  EXPECT_EQ(port.Requests()[0],
            std::vector<std::uint8_t>(kIdentificationFrame.begin(), kIdentificationFrame.end()));
}

}  // namespace
}  // namespace orv
