/*
 * Tests SetCommPort and Autodetect against PortBench, whose map decides for each COM number
 * whether Connect succeeds and what ReadReply returns. SetCommPort opens one chosen port or shows
 * a box naming it, and tells a callback whether the ECU commands may be switched on. Autodetect
 * probes ports from COM1 upward with the identification frame, reports each row to an optional
 * callback, stops at the first port that answers and leaves it open.
 */
#include "link/portselect.h"

#include <gtest/gtest.h>

#include "ecu/ecucommands.h"
#include "port_bench.h"
#include "recorders.h"

namespace orv {
namespace {

using test::PortBench;
using Kind = PortBench::Kind;

TEST(SetCommPort, OpensTheChosenPortWithTheUsersTimeouts) {
  PortBench port;
  port.ports[5] = Kind::Silent;
  RecordingMessageBoxes boxes;
  std::vector<bool> keys;
  // Index 4 opens COM5; a 120 ms input timeout gives an output timeout of 60, polling is paused
  // once, and the callback is told true once.
  EXPECT_TRUE(SetCommPort(port, 4, 120, boxes, [&](bool on) { keys.push_back(on); }));
  EXPECT_TRUE(port.Connected());
  EXPECT_EQ(port.Port(), 5);
  EXPECT_EQ(port.BaudRateValue(), 38400u);
  EXPECT_EQ(port.InputTimeout(), 120u);
  EXPECT_EQ(port.OutputTimeout(), 60);
  EXPECT_EQ(port.PauseCount(), 1);
  EXPECT_EQ(keys, std::vector<bool>{true});
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST(SetCommPort, FailureNamesThePortAndSwitchesTheEcuCommandsOff) {
  struct Case {
    int k;
    Kind kind;
    const char* text;
  };
  // Index k names COM(k + 1); for a refused device the box adds the device path PortBench gives it
  // (/dev/ttyUSB2 for COM3) and the group to join.
  const Case cases[] = {
      {11, Kind::Missing, "Port COM12 does not exist or is already used."},
      {1, Kind::Held, "Port COM2 does not exist or is already used."},
      // A device this user may not open: which one, and how to get the right.
      {2, Kind::Denied,
       "Port COM3 does not exist or is already used.\nYou have no permission to open "
       "/dev/ttyUSB2. Add your user to the group dialout (sudo usermod -aG dialout $USER), then "
       "log out and log in again."}};
  for (const auto& c : cases) {
    PortBench port;
    port.ports[c.k + 1] = c.kind;
    RecordingMessageBoxes boxes;
    std::vector<bool> keys;
    EXPECT_FALSE(SetCommPort(port, c.k, 10, boxes, [&](bool on) { keys.push_back(on); }));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].body, c.text);
    EXPECT_EQ(boxes.boxes[0].caption, "COM-port open error.");
    EXPECT_EQ(boxes.boxes[0].style, MsgStyle::ErrorSystemModal);
    EXPECT_EQ(keys, std::vector<bool>{false});
  }
}

TEST(Autodetect, FindsTheEcuOnCom3AndLeavesTheRestUntested) {
  PortBench port;
  // COM4 answers too but stays NotTested, since the search stops at COM3.
  port.ports = {{1, Kind::Missing}, {2, Kind::Silent}, {3, Kind::Answers}, {4, Kind::Answers}};
  std::vector<std::pair<int, ProbeState>> seen;
  const AutodetectResult r = Autodetect(port, kIdentificationFrame, kIdentificationProbeReplyBytes,
                                        [&](int n, ProbeState s) {
                                          seen.push_back({n, s});
                                        });
  EXPECT_EQ(r.foundPort, 3);
  using S = ProbeState;
  const std::array<S, 8> rows = {S::NotExisting, S::NotConnected, S::Connected, S::NotTested,
                                 S::NotTested,   S::NotTested,    S::NotTested, S::NotTested};
  EXPECT_EQ(r.rows, rows);
  EXPECT_TRUE(port.Connected());
  EXPECT_EQ(port.Port(), 3);
  // COM1 is missing, so its open fails and nothing is sent to it; only COM2 and COM3 receive the
  // frame, which gives two entries in sent.
  EXPECT_EQ(port.connects, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(port.sent.size(), 2u);
  EXPECT_EQ(port.sent[0],
            std::vector<std::uint8_t>(kIdentificationFrame.begin(), kIdentificationFrame.end()));
  EXPECT_EQ(seen.front(), (std::pair<int, ProbeState>{1, S::Testing}));
  EXPECT_EQ(seen.back(), (std::pair<int, ProbeState>{3, S::Connected}));
}

TEST(Autodetect, OneByteIsAnAnswerAndNoAnswerTriesAllEight) {
  PortBench one;
  one.ports[8] = Kind::OneByte;
  // A single byte back counts as an answer, even from the last of the eight ports.
  EXPECT_EQ(Autodetect(one, kIdentificationFrame, kIdentificationProbeReplyBytes, {}).foundPort, 8);

  PortBench none;
  // Odd ports stay silent and even ports are missing, so all eight are tried, foundPort stays 0
  // and the driver is left closed.
  for (int n = 1; n <= 8; ++n)
    none.ports[n] = n % 2 ? Kind::Silent : Kind::Missing;
  const AutodetectResult r =
      Autodetect(none, kIdentificationFrame, kIdentificationProbeReplyBytes, {});
  EXPECT_EQ(r.foundPort, 0);
  for (int n = 1; n <= 8; ++n) {
    EXPECT_EQ(r.rows[static_cast<std::size_t>(n - 1)],
              n % 2 ? ProbeState::NotConnected : ProbeState::NotExisting);
  }
  EXPECT_FALSE(none.Connected());
}

TEST(Autodetect, APortRefusedToThisUserIsToldApart) {
  PortBench port;
  port.ports = {{1, Kind::Missing}, {2, Kind::Denied}, {3, Kind::Denied}, {4, Kind::Answers}};
  const AutodetectResult r =
      Autodetect(port, kIdentificationFrame, kIdentificationProbeReplyBytes, {});
  EXPECT_EQ(r.foundPort, 4);
  EXPECT_EQ(r.rows[0], ProbeState::NotExisting);
  EXPECT_EQ(r.rows[1], ProbeState::NoPermission);
  EXPECT_EQ(r.rows[2], ProbeState::NoPermission);
  // The first refused port is kept for the user's hint.
  EXPECT_EQ(r.denied.why, ConnectFailure::Permission);
  EXPECT_EQ(r.denied.device, "/dev/ttyUSB1");
  EXPECT_EQ(r.denied.group, "dialout");
}

// Connect on an open PortBench returns true without looking at the port, and the port number
// cannot change while connected, so the scan finds COM2 only because it closes COM6 first.
TEST(Autodetect, AnOpenPortIsClosedBeforeTheScan) {
  PortBench port;
  port.ports = {{6, Kind::Answers}, {2, Kind::Answers}};
  port.SetPortAdr(6);
  ASSERT_TRUE(port.Connect());
  EXPECT_EQ(Autodetect(port, kIdentificationFrame, kIdentificationProbeReplyBytes, {}).foundPort,
            2);
}

}  // namespace
}  // namespace orv
