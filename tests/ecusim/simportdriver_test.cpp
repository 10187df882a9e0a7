/*
 * Tests a simulated serial port that sits between a fake clock and a modelled ECU, driven through
 * the same calls a real port driver gets. The fixture shares one FakeClock between the EcuModel
 * and the SimulatedPortDriver, so every read that waits advances that clock and the tests can
 * measure elapsed time exactly. A request written with SendData is recorded, passed to the ECU,
 * and its echo plus reply are queued for ReadData or ReadReply, either at once or paced by the
 * baud rate. Each test picks a port and connects before sending.
 */
#include "ecusim/simportdriver.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/clock.h"

namespace orv::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kIdentify = {0x09, 0x80, 0x00, 0x00, 0x00, 0x89};
const Bytes kLive = {0x09, 0x84, 0x00, 0x00, 0x0F, 0x9C};

class SimPortDriverTest : public ::testing::Test {
 protected:
  // These two settings are what the timing checks below count from: 10 ms of input time-out, and
  // 38400 baud for the paced line time.
  SimPortDriverTest() {
    port.SetBaudRateValue(38400);
    port.SetInputTimeout(10);
  }
  std::uint32_t Send(const Bytes& bytes) {
    return port.SendData(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  }
  // The buffer starts at n bytes and shrinks to the count ReadData reports, so a short or silent
  // read gives a shorter or empty vector.
  Bytes Read(std::uint32_t n) {
    Bytes out(n);
    out.resize(port.ReadData(out.data(), n));
    return out;
  }

  FakeClock clock;
  EcuModel ecu{clock};
  // The tests treat port 3 as the one with the ECU behind it: port 1 stays silent.
  SimulatedPortDriver port{clock, ecu, 3};
};

TEST_F(SimPortDriverTest, OnlyExistingPortsThatNoOtherProgramHoldsOpen) {
  port.SetExistingPorts({1, 2, 3});
  port.SetHeldByOtherProgram(2, true);
  struct Case {
    int port;
    bool opens;
  };
  // Port 2 exists but is held by another program; 4 and 12 are not among the existing ports.
  const Case cases[] = {{1, true}, {2, false}, {3, true}, {4, false}, {12, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    port.SetPortAdr(c.port);
    EXPECT_EQ(port.Connect(), c.opens);
    EXPECT_EQ(port.Connected(), c.opens);
    port.Disconnect();
  }
  // Every attempt is recorded, failed ones and ports that do not exist included.
  EXPECT_EQ(port.ConnectAttempts(), (std::vector<int>{1, 2, 3, 4, 12}));

  port.SetHeldByOtherProgram(2, false);
  port.SetPortAdr(2);
  EXPECT_TRUE(port.Connect());
  EXPECT_TRUE(port.Connect());  // already open: still true, not opened again
  // Five attempts from the loop plus one here: the second Connect on an open port adds none.
  EXPECT_EQ(port.ConnectAttempts().size(), 6u);
}

TEST_F(SimPortDriverTest, RequestComesBackAsEchoAndReply) {
  port.SetPortAdr(3);
  ASSERT_TRUE(port.Connect());
  ASSERT_EQ(Send(kIdentify), 6u);
  Bytes buf(16);
  // The 16 bytes are the six-byte echo followed by ten reply bytes.
  ASSERT_EQ(port.ReadReply(buf.data(), 16, 30), 16u);
  EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 6), kIdentify);
  EXPECT_EQ(buf[6], 0x09);
  // Reply bytes 2 and 3 after the echo are read low byte first.
  EXPECT_EQ(buf[8] | (buf[9] << 8), 520);
  EXPECT_EQ(port.Requests(), std::vector<Bytes>{kIdentify});
  EXPECT_EQ(port.BytesQueued(), 0u);
}

TEST_F(SimPortDriverTest, PortWithoutTheEcuStaysSilentUntilTheTimeOut) {
  port.SetExistingPorts({1, 3});
  port.SetPortAdr(1);
  ASSERT_TRUE(port.Connect());
  ASSERT_EQ(Send(kIdentify), 6u);
  const auto start = clock.TickMs();
  EXPECT_TRUE(Read(7).empty());
  EXPECT_GT(clock.TickMs() - start, 10u);  // more than the input time-out
  EXPECT_LE(clock.TickMs() - start, 12u);
  EXPECT_TRUE(port.Requests().empty());
}

// Paced like the line: the request's own six byte times, then echo and reply one byte time
// each. 09 84 gets 6 + 34 bytes back: 46 byte times in all.
TEST_F(SimPortDriverTest, PacedReplyTakesTheLineTime) {
  struct Case {
    std::uint32_t baud;
    std::uint64_t expectedMs;  // 46 byte times of 10 bits, rounded up to the clock's tick
  };
  // 46 byte times of 10 bits are 460 bits: 460/38400 is about 11.98 ms, so 12; 460/9600 is about
  // 47.9 ms, so 48.
  const Case cases[] = {{38400, 12}, {9600, 48}};
  port.SetPaced(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baud);
    port.SetPortAdr(3);
    ASSERT_TRUE(port.Connect());
    // The baud is set after Connect, and the pacing uses the rate in force at send time.
    port.SetBaudRateValue(c.baud);
    const auto start = clock.TickMs();
    ASSERT_EQ(Send(kLive), 6u);
    // Right after sending only nothing has come yet.
    Bytes first(1);
    // With a time-out of 0 the paced read returns at once with nothing, since the line time has
    // not passed.
    EXPECT_EQ(port.ReadReply(first.data(), 1, 0), 0u);
    Bytes buf(40);
    ASSERT_EQ(port.ReadReply(buf.data(), 40, 100), 40u);
    EXPECT_EQ(clock.TickMs() - start, c.expectedMs);
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 6), kLive);
    port.Disconnect();
  }
}

TEST_F(SimPortDriverTest, UnpacedReplyIsThereAtOnce) {
  port.SetPortAdr(3);
  ASSERT_TRUE(port.Connect());
  const auto start = clock.TickMs();
  ASSERT_EQ(Send(kLive), 6u);
  EXPECT_EQ(port.BytesWaiting(), 40u);
  EXPECT_EQ(Read(40).size(), 40u);
  EXPECT_EQ(clock.TickMs(), start);
}

TEST_F(SimPortDriverTest, ReadStopsAnInputTimeOutAfterTheLastByte) {
  port.SetPortAdr(3);
  ASSERT_TRUE(port.Connect());
  const Bytes three = {0xAA, 0xBB, 0xCC};
  port.InjectStrayBytes(three);
  const auto start = clock.TickMs();
  EXPECT_EQ(Read(7), three);
  // The stray bytes are there at once, so the whole 11 ms is the wait after the last one, one tick
  // past the 10 ms input time-out.
  EXPECT_EQ(clock.TickMs() - start, 11u);
}

TEST_F(SimPortDriverTest, PulledAdapterFailsEveryWrite) {
  port.SetPortAdr(3);
  ASSERT_TRUE(port.Connect());
  port.SetWritesFail(true);
  EXPECT_EQ(Send(kIdentify), 0u);
  EXPECT_TRUE(port.Requests().empty());
  EXPECT_EQ(port.BytesQueued(), 0u);
  port.SetWritesFail(false);
  EXPECT_EQ(Send(kIdentify), 6u);

  port.Disconnect();
  EXPECT_EQ(Send(kIdentify), 0u);  // not open
  Bytes buf(4);
  EXPECT_EQ(port.ReadData(buf.data(), 4), 0u);
}

TEST_F(SimPortDriverTest, StrayBytesComeBeforeTheReplyUnlessPollingDropsThem) {
  struct Case {
    bool pollingPaused;
    std::size_t expected;
  };
  const Bytes stray = {0x55, 0x66};
  // Paused polling keeps the 2 stray bytes ahead of the 16-byte echo and reply, 18 in all; a poll
  // tick with polling on drops them, leaving 16.
  for (const Case c : {Case{true, 18}, Case{false, 16}}) {
    SCOPED_TRACE(c.pollingPaused);
    SimulatedPortDriver p(clock, ecu, 3);
    p.SetPortAdr(3);
    if (c.pollingPaused) p.PausePolling();
    ASSERT_TRUE(p.Connect());
    p.InjectStrayBytes(stray);
    p.PollTick();  // the polling timer fires between two exchanges
    ASSERT_EQ(p.SendData(kIdentify.data(), 6), 6u);
    Bytes buf(18);
    buf.resize(p.ReadData(buf.data(), 18));
    ASSERT_EQ(buf.size(), c.expected);
    if (c.pollingPaused) {
      EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 2), stray);
    }
    // The reply after the echo is ten bytes long, so size minus 10 is its first byte in both
    // cases.
    EXPECT_EQ(buf[buf.size() - 10], 0x09);  // the status after the echo
  }
}

TEST_F(SimPortDriverTest, RecordsEveryRequestInOrderAcrossSplitWrites) {
  port.SetPortAdr(3);
  ASSERT_TRUE(port.Connect());
  const Bytes halfA(kIdentify.begin(), kIdentify.begin() + 4);
  const Bytes halfB(kIdentify.begin() + 4, kIdentify.end());
  Send(kLive);
  Send(halfA);
  // The four bytes of the split request do not yet make a request, so only kLive is recorded.
  EXPECT_EQ(port.Requests().size(), 1u);
  Send(halfB);
  EXPECT_EQ(port.Requests(), (std::vector<Bytes>{kLive, kIdentify}));
  // 40 bytes answer kLive and 16 answer kIdentify.
  EXPECT_EQ(Read(40 + 16).size(), 56u);
  EXPECT_EQ(ecu.RequestCount(), 2u);
}

}  // namespace
}  // namespace orv::sim
