/*
 * Tests Exchange against a ScriptedPort that records each request frame it is sent and answers
 * from a one-shot script or a standing answer, while RecordingMessageBoxes and RecordingLinkLost
 * capture what the user would be shown. The fixture gives each of its tests one port with a 10 ms
 * input timeout and a link-lost view, and Ask loads a five-byte request and runs one
 * ComSendReceive. The cases check the checksum byte appended to each request, where the reply
 * lands, how the first-byte wait is derived, how many attempts are made and which text is left
 * after they all fail, and when the link-lost window or an error box opens and closes.
 */
#include "link/exchange.h"

#include <gtest/gtest.h>

#include "base/clock.h"
#include "recorders.h"
#include "recording_linklost.h"
#include "scripted_port.h"

namespace orv {
namespace {

using test::ScriptedPort;

using test::RecordingLinkLost;

class ExchangeTest : public ::testing::Test {
 protected:
  ExchangeTest() {
    port.SetInputTimeout(10);
    exchange.SetPort(&port);
    exchange.SetLinkLostView(&linkLost);
  }
  // Copies req[0] to req[4] into the request, so req must hold at least five bytes, then runs one
  // exchange expecting count reply bytes headed by the given status byte; 6 and 0 are passed
  // unchanged in every call.
  bool Ask(std::vector<std::uint8_t> req, unsigned count, std::uint8_t status = 0x09,
           bool showLinkLost = true) {
    exchange.SetRequest(req[0], req[1], req[2], req[3], req[4]);
    return exchange.ComSendReceive(6, count, status, 0, showLinkLost);
  }

  RecordingMessageBoxes boxes;
  ScriptedPort port;
  RecordingLinkLost linkLost;
  // Declared after boxes, so boxes is already constructed when exchange is given it.
  Exchange exchange{boxes};
};

TEST_F(ExchangeTest, RequestCarriesItsChecksum) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::uint8_t checksum;
  };
  // The appended byte is the sum of the five request bytes kept to 8 bits: 0x09 + 0x83 = 0x8C, and
  // 0x05 + 0x01 + 0xFF = 0x105 leaves 0x05.
  const Case cases[] = {{{0x09, 0x83, 0x00, 0x00, 0x00}, 0x8C},
                        {{0x09, 0x80, 0x00, 0x00, 0x00}, 0x89},
                        {{0xFF, 0xFF, 0x02, 0x00, 0x00}, 0x00},  // 0x200: the low 8 bits
                        {{0x05, 0x01, 0x00, 0xFF, 0x00}, 0x05}};
  // A standing good answer keeps every Ask succeeding, so only the frame that was sent is under
  // test.
  port.standing = ScriptedPort::Good(0x09, {});
  for (const auto& c : cases) {
    Ask(c.bytes, 1);
    ASSERT_FALSE(port.requests.empty());
    std::vector<std::uint8_t> expected = c.bytes;
    expected.push_back(c.checksum);
    EXPECT_EQ(port.requests.back(), expected);
  }
}

TEST_F(ExchangeTest, GoodReplyLeavesItsDataInTheBuffer) {
  // The engine-mode read answered with mode 1.
  port.script = {ScriptedPort::Reply({0x09, 0x0A, 0x01})};
  ASSERT_TRUE(Ask({0x09, 0x89, 0x02, 0x00, 0x00}, 3));
  // The buffer holds the six-byte request as sent, with its checksum 0x94 = 0x09 + 0x89 + 0x02,
  // and then the three reply bytes.
  const std::vector<std::uint8_t> read(exchange.reply.begin(), exchange.reply.begin() + 9);
  EXPECT_EQ(read,
            (std::vector<std::uint8_t>{0x09, 0x89, 0x02, 0x00, 0x00, 0x94, 0x09, 0x0A, 0x01}));
  EXPECT_EQ(exchange.D(0), 1);
  EXPECT_TRUE(exchange.ChecksumGood);
  EXPECT_EQ(port.requests.size(), 1u);
}

// With a count of 1 the status byte alone is the whole reply, so there is nothing to check a
// checksum against.
TEST_F(ExchangeTest, StatusOnlyReplyNeedsNoChecksum) {
  port.script = {ScriptedPort::Reply({0x09})};
  EXPECT_TRUE(Ask({0x09, 0x85, 0x01, 0x34, 0x12}, 1));
}

TEST_F(ExchangeTest, ReplyWaitGrowsWithTheReplyLength) {
  port.standing = ScriptedPort::Good(0x09, std::vector<std::uint8_t>(32));
  port.SetInputTimeout(10);
  Ask({0x09, 0x84, 0x00, 0x00, 0x0F}, 34);
  port.SetInputTimeout(120);
  port.standing = ScriptedPort::Good(0x09, {});
  Ask({0x09, 0x88, 0x00, 0x00, 0x00}, 1);
  ASSERT_EQ(port.firstByteWaits.size(), 2u);
  // For count 34: (34 + 6) >> 1 = 20, plus 5 gives 25, plus the 10 ms input timeout gives 35; for
  // count 1: 7 >> 1 = 3, plus 5 gives 8, plus 120 gives 128.
  EXPECT_EQ(port.firstByteWaits[0], 25u + 10u);  // ((34 + 6) >> 1) + 5, plus the time-out
  EXPECT_EQ(port.firstByteWaits[1], 8u + 120u);
}

// Each case gets its own port answering every attempt the same way, and exactly twenty requests go
// out before the call gives up. Silence and a bare echo give the lost-connection text, and error
// bytes 0x3F and 0x6F give their own texts. A short reply or a bad checksum gives the checksum
// text, as does an error byte when ChecksumGood was already false. An unknown status leaves the
// earlier text in place.
TEST_F(ExchangeTest, TwentyFailedAttemptsEndWithTheRightText) {
  const std::string lost = "Connection to ECU lost, please check cables and wires!";
  struct Case {
    const char* what;
    ScriptedPort::Answer answer;
    bool checksumGoodBefore;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"silence", {ScriptedPort::Kind::Silence, {}}, true, "", lost},
      {"echo alone", {ScriptedPort::Kind::EchoOnly, {}}, true, "", lost},
      {"command canceled", ScriptedPort::Reply({0x3F}), true, "", "Command is canceled."},
      {"access restriction", ScriptedPort::Reply({0x6F, 0x6F}), true, "", "Access restriction."},
      {"error byte after a bad checksum", ScriptedPort::Reply({0x4F}), false, "",
       "Checksum error."},
      {"bad checksum", ScriptedPort::Reply({0x09, 0x00, 0x01}), true, "x", "Checksum error."},
      {"unknown status", ScriptedPort::Reply({0x55, 0x55}), true, "old text", "old text"},
      {"reply cut short", ScriptedPort::Reply({0x09, 0x0A}), true, "", "Checksum error."},
  };
  for (const auto& c : cases) {
    RecordingMessageBoxes quietBoxes;
    ScriptedPort p;
    p.standing = c.answer;
    RecordingLinkLost view;
    Exchange ex(quietBoxes);
    ex.SetPort(&p);
    ex.SetLinkLostView(&view);
    // Presetting these shows what the exchange carries over from before the call: the earlier
    // checksum state decides how an error byte is read, and an unknown status keeps the old text.
    ex.ChecksumGood = c.checksumGoodBefore;
    ex.LastExchangeError = c.before;
    ex.SetRequest(0x09, 0x89, 0x02, 0x00, 0x00);
    EXPECT_FALSE(ex.ComSendReceive(6, 3, 0x09, 0, true)) << c.what;
    EXPECT_EQ(p.requests.size(), 20u) << c.what;
    EXPECT_EQ(ex.LastExchangeError, c.after) << c.what;
    EXPECT_TRUE(ex.LinkLostShown) << c.what;
    EXPECT_EQ(view.shown, std::vector<std::string>{c.after}) << c.what;
    EXPECT_TRUE(quietBoxes.boxes.empty()) << c.what;
  }
}

// Three failing calls open the window only once, and ResendChannels stays false until the line
// comes back.
TEST_F(ExchangeTest, LinkLostWindowOpensOnceAndClosesOnTheNextGoodReply) {
  port.standing = {ScriptedPort::Kind::Silence, {}};
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(Ask({0x09, 0x81, 0x00, 0x00, 0x00}, 12));
  EXPECT_EQ(linkLost.shown.size(), 1u);
  EXPECT_FALSE(exchange.ResendChannels);

  port.standing = ScriptedPort::Good(0x09, {});
  EXPECT_TRUE(Ask({0x09, 0x88, 0x00, 0x00, 0x00}, 1));
  EXPECT_FALSE(exchange.LinkLostShown);
  EXPECT_TRUE(exchange.ResendChannels);
  EXPECT_EQ(linkLost.closed, 1);

  // A good reply with no loss changes neither.
  exchange.ResendChannels = false;
  // ResendChannels is set only on the way out of a loss, so after the manual reset a plain good
  // reply leaves it false.
  EXPECT_TRUE(Ask({0x09, 0x88, 0x00, 0x00, 0x00}, 1));
  EXPECT_FALSE(exchange.ResendChannels);
  EXPECT_EQ(linkLost.closed, 1);
}

// With showLinkLost false the failure still sets the error text, but neither the window nor
// LinkLostShown is touched.
TEST_F(ExchangeTest, WithoutTheWindowAFailureStillSetsTheText) {
  port.standing = {ScriptedPort::Kind::Silence, {}};
  EXPECT_FALSE(Ask({0x09, 0x82, 0x00, 0x00, 0x00}, 34, 0x09, false));
  EXPECT_FALSE(exchange.LinkLostShown);
  EXPECT_TRUE(linkLost.shown.empty());
  EXPECT_EQ(exchange.LastExchangeError, "Connection to ECU lost, please check cables and wires!");
}

// The twentieth and last attempt gets the good reply, so the call succeeds and the window never
// opens; it is shown only when every attempt has failed.
TEST_F(ExchangeTest, RecoveryWithinOneCallSucceeds) {
  for (int i = 0; i < 19; ++i)
    port.script.push_back({ScriptedPort::Kind::Silence, {}});
  port.script.push_back(ScriptedPort::Good(0x09, {0x01}));
  EXPECT_TRUE(Ask({0x09, 0x89, 0x02, 0x00, 0x00}, 3));
  EXPECT_EQ(port.requests.size(), 20u);
  EXPECT_TRUE(linkLost.shown.empty());
}

// A port that is neither open nor present fails before any frame is written: one error box per
// call, LastExchangeError unchanged, LineLost false and TransferFailed true until an exchange
// succeeds again.
TEST_F(ExchangeTest, APortThatNeverOpenedShowsOneBoxAndGivesUpAtOnce) {
  exchange.LastExchangeError = "kept";
  port.Disconnect();
  port.present = false;
  EXPECT_FALSE(Ask({0x09, 0x81, 0x00, 0x00, 0x00}, 12));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].body, "Fails to transfer data to electronic block.");
  EXPECT_EQ(boxes.boxes[0].caption, "Communication error.");
  EXPECT_EQ(boxes.boxes[0].style, MsgStyle::ErrorSystemModal);
  EXPECT_TRUE(port.requests.empty());
  EXPECT_FALSE(exchange.LinkLostShown);
  EXPECT_FALSE(exchange.LineLost());
  EXPECT_EQ(exchange.LastExchangeError, "kept");
  EXPECT_TRUE(exchange.TransferFailed());
  // Every call tells it again: the user chose a port that is not there.
  EXPECT_FALSE(Ask({0x09, 0x81, 0x00, 0x00, 0x00}, 12));
  EXPECT_EQ(boxes.boxes.size(), 2u);
  port.present = true;
  port.Connect();
  port.standing = ScriptedPort::Good(0x09, {});
  EXPECT_TRUE(Ask({0x09, 0x88, 0x00, 0x00, 0x00}, 1));
  EXPECT_FALSE(exchange.TransferFailed());

  // No port at all is the same failure.
  Exchange noPort(boxes);
  noPort.SetRequest(0x09, 0x80, 0, 0, 0);
  EXPECT_FALSE(noPort.ComSendReceive(6, 10, 0x09, 0, true));
  EXPECT_EQ(boxes.boxes.size(), 3u);
}

// An adapter pulled out while windows poll: one link-lost window and no box, every request
// failing at once while the line is gone, the same port opened again about once a second, and
// the first good reply ending it all.
TEST(ExchangeLineGone, OneWindowNoBoxAndTheSamePortReopened) {
  // The line goes away in three ways: writes fail, the device disconnects between requests, or it
  // hangs up after the request has gone out; the last case repeats the second with the window
  // turned off.
  enum class Gone { WriteFails, BetweenRequests, DuringAReply };
  struct Case {
    const char* what;
    Gone how;
    bool showLinkLost;
  };
  const Case cases[] = {{"a write fails", Gone::WriteFails, true},
                        {"the device went away", Gone::BetweenRequests, true},
                        {"the device went away during a reply", Gone::DuringAReply, true},
                        {"a caller that asks for no window", Gone::BetweenRequests, false}};
  for (const Case& c : cases) {
    RecordingMessageBoxes boxes;
    FakeClock clock;
    ScriptedPort port;
    RecordingLinkLost linkLost;
    Exchange exchange(boxes, clock);
    exchange.SetPort(&port);
    exchange.SetLinkLostView(&linkLost);
    const auto ask = [&] {
      exchange.SetRequest(0x09, 0x84, 0x00, 0x00, 0x0F);
      return exchange.ComSendReceive(6, 34, 0x09, 0, c.showLinkLost);
    };
    port.standing = ScriptedPort::Good(0x09, std::vector<std::uint8_t>(32, 0x01));
    ASSERT_TRUE(ask()) << c.what;

    switch (c.how) {
      case Gone::WriteFails:
        port.standing = {ScriptedPort::Kind::WriteFails, {}};
        break;
      case Gone::BetweenRequests:
        port.Disconnect();
        break;
      case Gone::DuringAReply:
        port.script.push_back({ScriptedPort::Kind::HangsUp, {}});
        break;
    }
    port.present = false;
    const int connectsBefore = port.connects;
    // In the hang-up case the request of the failing call is still recorded before the line drops,
    // so one more request is counted.
    const std::size_t requestsBefore = port.requests.size() + (c.how == Gone::DuringAReply ? 1 : 0);
    // Thirty calls 100 ms apart cover three seconds; no further request is written, so each call
    // fails without touching the line.
    for (int i = 0; i < 30; ++i) {
      EXPECT_FALSE(ask()) << c.what;
      clock.Advance(100);
    }
    EXPECT_TRUE(boxes.boxes.empty()) << c.what;
    EXPECT_EQ(linkLost.shown,
              std::vector<std::string>{"Fails to transfer data to electronic block."})
        << c.what;
    EXPECT_TRUE(exchange.LineLost()) << c.what;
    EXPECT_FALSE(exchange.TransferFailed()) << c.what;
    EXPECT_EQ(port.requests.size(), requestsBefore) << c.what;
    // Three seconds of asking: the port was tried about once a second, not at every request.
    EXPECT_GE(port.connects - connectsBefore, 2) << c.what;
    EXPECT_LE(port.connects - connectsBefore, 4) << c.what;

    // Plugged back in.
    port.present = true;
    port.standing = ScriptedPort::Good(0x09, std::vector<std::uint8_t>(32, 0x01));
    // Advancing by kReopenEveryMs lets the next call try to open the port again, and that reopen
    // now succeeds.
    clock.Advance(kReopenEveryMs);
    EXPECT_TRUE(ask()) << c.what;
    EXPECT_TRUE(port.Connected()) << c.what;
    EXPECT_FALSE(exchange.LineLost()) << c.what;
    EXPECT_FALSE(exchange.LinkLostShown) << c.what;
    EXPECT_EQ(linkLost.closed, 1) << c.what;
    // The ECU may have lost its slots meanwhile: the measurement sets them up again.
    EXPECT_TRUE(exchange.ResendChannels) << c.what;
    EXPECT_TRUE(boxes.boxes.empty()) << c.what;
  }
}

// While the box is open, timers keep firing; their exchanges fail quietly instead of
// stacking more boxes.
TEST_F(ExchangeTest, NoSecondBoxWhileTheFirstIsOpen) {
  // Show runs a second exchange from inside the box, standing in for a timer firing while it is
  // open; that nested call must fail without a second box, and Holding is true during it and false
  // once the first call returns.
  class ReenteringBoxes final : public MessageBoxes {
   public:
    void Show(std::string_view, std::string_view, MsgStyle) override {
      ++shown;
      if (exchange != nullptr) {
        exchange->SetRequest(0x09, 0x81, 0, 0, 0);
        nestedResult = exchange->ComSendReceive(6, 12, 0x09, 0, true);
        EXPECT_TRUE(exchange->Holding());
      }
    }
    bool Ask(std::string_view, std::string_view) override { return false; }
    Exchange* exchange = nullptr;
    int shown = 0;
    bool nestedResult = true;
  } reentering;
  Exchange ex(reentering);
  reentering.exchange = &ex;
  ScriptedPort p;
  p.Disconnect();
  p.present = false;
  ex.SetPort(&p);
  ex.SetRequest(0x09, 0x81, 0, 0, 0);
  EXPECT_FALSE(ex.ComSendReceive(6, 12, 0x09, 0, true));
  EXPECT_EQ(reentering.shown, 1);
  EXPECT_FALSE(reentering.nestedResult);
  EXPECT_FALSE(ex.Holding());
}

// A standing flood of 4000 status bytes with counts and offsets far out of range, negative or too
// large: each call returns false, and D at index 10000 reads 0.
TEST_F(ExchangeTest, OversizedRequestsStayInsideTheBuffers) {
  // A flood: far more bytes than the buffer holds.
  port.standing = ScriptedPort::Reply(std::vector<std::uint8_t>(4000, 0x09));
  exchange.SetRequest(0x09, 0x84, 0, 0, 0x0F);
  EXPECT_FALSE(exchange.ComSendReceive(6, 100000, 0x09, 9999, true));
  EXPECT_FALSE(exchange.ComSendReceive(-3, 34, 0x09, -1, true));
  EXPECT_FALSE(exchange.ComSendReceive(50, 34, 0x09, 0, true));
  EXPECT_EQ(exchange.D(10000), 0);
}

}  // namespace
}  // namespace orv
