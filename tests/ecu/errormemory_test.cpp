// The error memory as the errors window reads and clears it: the bitmap, the list and reason
// lines, the tab filter, which clear requests go out, and when the window refreshes.

#include "ecu/errormemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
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

// Appends Checksum8 over all the given bytes, giving the full frame as the port records it.
Frame WithChecksum(Frame bytes) {
  bytes.push_back(Checksum8(bytes.data(), bytes.size()));
  return bytes;
}

// Bit b of byte i flags error 8 * i + b, so 0x05 in d0 gives errors 0 and 2 and 0x80 in d15 gives
// 127. Only the first 16 bytes count, and a shorter reply leaves the missing errors unflagged.
TEST(ErrorFlags, BitmapBitsGiveErrorNumbers) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bitmap;
    std::vector<int> flagged;
  };
  std::vector<std::uint8_t> last(16, 0);
  last[15] = 0x80;
  std::vector<std::uint8_t> second(16, 0);
  second[1] = 0x01;
  std::vector<std::uint8_t> beyond(20, 0);
  beyond[16] = 0xFF;
  std::vector<int> every;
  for (int n = 0; n < 128; ++n)
    every.push_back(n);
  const std::vector<Case> cases = {
      {"no bit set", std::vector<std::uint8_t>(16, 0), {}},
      {"0x05 in d0", {0x05}, {0, 2}},
      {"0x80 in d15", last, {127}},
      {"bit 0 of d1", second, {8}},
      {"all bits", std::vector<std::uint8_t>(16, 0xFF), every},
      {"bytes beyond 16 ignored", beyond, {}},
      {"empty reply", {}, {}},
  };
  for (const Case& c : cases) {
    const ErrorFlags flags = ErrorFlagsFromBitmap(c.bitmap);
    std::vector<int> got;
    for (int n = 0; n < 128; ++n)
      if (flags[static_cast<std::size_t>(n)]) got.push_back(n);
    EXPECT_EQ(got, c.flagged) << c.what;
  }
}

// Only bit 0x40 of the state byte decides the tab: 0x40 alone is active, and 0xBF, every bit
// except 0x40, is stored.
TEST(ErrorTabFilter, ActiveBitChoosesTheTab) {
  struct Case {
    std::uint8_t state;
    bool active;
    bool stored;
  };
  for (const Case& c : std::vector<Case>{{0x40, true, false},
                                         {0x41, true, false},
                                         {0xFF, true, false},
                                         {0x00, false, true},
                                         {0x01, false, true},
                                         {0xBF, false, true}}) {
    EXPECT_EQ(InErrorView(c.state, ErrorView::Active), c.active) << int(c.state);
    EXPECT_EQ(InErrorView(c.state, ErrorView::Stored), c.stored) << int(c.state);
  }
}

// A nonzero table code leads the entry as is, even when negative (-7); a zero code is replaced by
// 49000 plus the error number. The value follows in decimal and as four hex digits, then the state
// as two hex digits and the 49000-based tag. Bytes above 0x7F in names pass through unchanged.
TEST(ErrorLines, EntryAndReasonText) {
  struct Case {
    TErrClass error;
    int number;
    std::uint16_t value;
    std::uint8_t state;
    std::string entry;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {{"T", "R", 0}, 5, 300, 0x41, "49005   T 300 (0x012C - 0x41) [49005]", "R [49005]"},
      {{"Coolant sensor", "Open circuit", 1234},
       3,
       1021,
       0x41,
       "1234   Coolant sensor 1021 (0x03FD - 0x41) [49003]",
       "Open circuit [49003]"},
      {{"", "", 0}, 0, 0, 0x00, "49000    0 (0x0000 - 0x00) [49000]", " [49000]"},
      {{"Max", "Top", -7},
       127,
       65535,
       0xFF,
       "-7   Max 65535 (0xFFFF - 0xFF) [49127]",
       "Top [49127]"},
      {{"Caf\xE9", "\xE9t\xE9", 0},
       10,
       0xABCD,
       0x0A,
       "49010   Caf\xE9 43981 (0xABCD - 0x0A) [49010]",
       "\xE9t\xE9 [49010]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorEntryText(c.error, c.number, c.value, c.state), c.entry);
    EXPECT_EQ(ErrorReasonLine(c.error, c.number), c.reason);
  }
}

// Ticks pair with entries by position: missing ticks count as unticked and extra ticks are
// ignored. Removal keeps the order and each entry's own text and reason.
TEST(TickedErrors, NumbersAndRemovalStayAligned) {
  const std::vector<ErrorEntry> entries = {
      {3, "a", "ra"}, {17, "b", "rb"}, {42, "c", "rc"}, {99, "d", "rd"}};
  struct Case {
    const char* what;
    std::vector<bool> ticked;
    std::vector<int> numbers;
    std::vector<int> left;
  };
  const std::vector<Case> cases = {
      {"none", {false, false, false, false}, {}, {3, 17, 42, 99}},
      {"two", {false, true, false, true}, {17, 99}, {3, 42}},
      {"all", {true, true, true, true}, {3, 17, 42, 99}, {}},
      {"ticks shorter than the entries", {true}, {3}, {17, 42, 99}},
      {"ticks longer than the entries", {false, false, true, false, true, true}, {42}, {3, 17, 99}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TickedErrorNumbers(entries, c.ticked), c.numbers) << c.what;
    auto rest = entries;
    RemoveTickedEntries(rest, c.ticked);
    std::vector<int> left;
    for (const auto& e : rest) {
      left.push_back(e.number);
      // Each remaining line keeps its own reason.
      const auto orig = std::find_if(entries.begin(), entries.end(),
                                     [&](const ErrorEntry& o) { return o.number == e.number; });
      EXPECT_EQ(e, *orig) << c.what;
    }
    EXPECT_EQ(left, c.left) << c.what;
  }
}

// The exchange with the simulated ECU on the other end.
class ErrorMemoryLine : public ::testing::Test {
 protected:
  // Every table row gets the name "E<n>", the reason "R<n>" and code 0, so entries show the
  // 49000-based number. The link-lost view records each time the window would open.
  ErrorMemoryLine() {
    test::OpenOnCom1(port, exchange);
    exchange.SetLinkLostView(&window);
    for (int n = 0; n < kErrorNumbers; ++n)
      table[static_cast<std::size_t>(n)] = {"E" + std::to_string(n), "R" + std::to_string(n), 0};
  }
  std::vector<int> Numbers(const ErrorReading& r) {
    std::vector<int> out;
    for (const auto& e : r.entries)
      out.push_back(e.number);
    return out;
  }

  FakeClock clock;
  sim::EcuModel ecu{clock};
  sim::SimulatedPortDriver port{clock, ecu, 1};
  RecordingMessageBoxes boxes;
  test::RecordingLinkLost window;
  Exchange exchange{boxes};
  std::array<TErrClass, kListErrorCount> table{};
};

// The first request fetches the bitmap, then one detail request follows for each flagged error
// whatever the tab. The tab filter is applied to the details afterwards, so both tabs send the
// same frames.
TEST_F(ErrorMemoryLine, ReadsTheTabsErrorsWithTheirDetails) {
  // The simulator starts with error 3 active and errors 17 and 42 stored.
  const ErrorReading active = ReadErrorMemory(exchange, table, ErrorView::Active);
  EXPECT_TRUE(active.complete);
  ASSERT_EQ(Numbers(active), std::vector<int>({3}));
  EXPECT_EQ(active.entries[0].text, "49003   E3 1021 (0x03FD - 0x41) [49003]");
  EXPECT_EQ(active.entries[0].reason, "R3 [49003]");

  port.ClearRequests();
  const ErrorReading stored = ReadErrorMemory(exchange, table, ErrorView::Stored);
  EXPECT_TRUE(stored.complete);
  EXPECT_EQ(Numbers(stored), std::vector<int>({17, 42}));
  // The bitmap, then the details of every flagged error, whatever the tab.
  EXPECT_EQ(port.Requests(), std::vector<Frame>({WithChecksum({0x09, 0x83, 0x00, 0x00, 0x00}),
                                                 WithChecksum({0x09, 0x83, 0x02, 3, 0x00}),
                                                 WithChecksum({0x09, 0x83, 0x02, 17, 0x00}),
                                                 WithChecksum({0x09, 0x83, 0x02, 42, 0x00})}));
  EXPECT_TRUE(window.shown.empty());
}

// An all-zero bitmap ends the read after its single request.
TEST_F(ErrorMemoryLine, EmptyMemoryAsksNoDetails) {
  for (int n : ecu.ErrorNumbers())
    ecu.RemoveError(n);
  const ErrorReading r = ReadErrorMemory(exchange, table, ErrorView::Active);
  EXPECT_TRUE(r.complete);
  EXPECT_TRUE(r.entries.empty());
  EXPECT_EQ(port.Requests().size(), 1u);
}

// Numbers 0 and 127 are the first and last bits of the bitmap. A table code of 5501 replaces 49127
// at the front of the entry, while the trailing tag stays 49127.
TEST_F(ErrorMemoryLine, EdgeNumbersAndTheListsOwnCode) {
  for (int n : ecu.ErrorNumbers())
    ecu.RemoveError(n);
  ecu.SetError(0, {7, 0x01});
  ecu.SetError(127, {8, 0x01});
  table[127].Code = 5501;
  const ErrorReading r = ReadErrorMemory(exchange, table, ErrorView::Stored);
  ASSERT_EQ(Numbers(r), std::vector<int>({0, 127}));
  EXPECT_EQ(r.entries[0].text, "49000   E0 7 (0x0007 - 0x01) [49000]");
  EXPECT_EQ(r.entries[1].text, "5501   E127 8 (0x0008 - 0x01) [49127]");
}

// With the bitmap lost nothing is read. With the ECU vanishing after three answers, the details of
// 4 and 9 are kept and 20 fails, so the reading is marked incomplete. In both cases the link-lost
// window opens exactly once.
TEST_F(ErrorMemoryLine, FailuresKeepWhatWasReadAndOpenTheLinkLostWindow) {
  for (int n : ecu.ErrorNumbers())
    ecu.RemoveError(n);
  for (int n : {4, 9, 20, 30})
    ecu.SetError(n, {1, 0x01});
  struct Case {
    const char* what;
    std::uint32_t vanishAfter;
    std::vector<int> read;
  };
  for (const Case& c : std::vector<Case>{{"bitmap", 0, {}}, {"third detail", 3, {4, 9}}}) {
    window.shown.clear();
    // Cleared between cases so each case can open the window again.
    exchange.LinkLostShown = false;
    sim::Faults f;
    if (c.vanishAfter == 0)
      f.dropReplies = true;
    else
      f.vanishAfter = c.vanishAfter;
    ecu.SetFaults(f);
    const ErrorReading r = ReadErrorMemory(exchange, table, ErrorView::Stored);
    EXPECT_FALSE(r.complete) << c.what;
    EXPECT_EQ(Numbers(r), c.read) << c.what;
    EXPECT_EQ(window.shown.size(), 1u) << c.what;
    ecu.SetFaults({});
  }
}

// Each clear request carries the error number in d3, and the return value counts the clears the
// ECU accepted.
TEST_F(ErrorMemoryLine, ClearSelectedSendsExactlyThoseNumbers) {
  EXPECT_EQ(ClearErrors(exchange, {17, 42}), 2);
  EXPECT_EQ(port.Requests(), std::vector<Frame>({WithChecksum({0x09, 0x83, 0x01, 17, 0x00}),
                                                 WithChecksum({0x09, 0x83, 0x01, 42, 0x00})}));
  EXPECT_EQ(ecu.ErrorNumbers(), std::vector<int>({3}));
}

// Numbers outside 0 to 127 are dropped before sending, so none of these reaches the ECU.
TEST_F(ErrorMemoryLine, ClearNumbersOutsideTheMemoryAreNotSent) {
  EXPECT_EQ(ClearErrors(exchange, {-1, 128, 255}), 0);
  EXPECT_TRUE(port.Requests().empty());
}

// Byte 3 of each frame is the number being cleared; the first number's 20 failed tries do not stop
// the second.
TEST_F(ErrorMemoryLine, AFailedClearDoesNotStopTheNext) {
  sim::Faults dead;
  dead.dropReplies = true;
  ecu.SetFaults(dead);
  EXPECT_EQ(ClearErrors(exchange, {3, 17}), 0);
  // Twenty attempts for each number, in order; the link-lost window opens once.
  std::vector<int> tried;
  for (const auto& r : port.Requests()) {
    ASSERT_EQ(r.size(), 6u);
    tried.push_back(r[3]);
  }
  std::vector<int> expected(20, 3);
  expected.insert(expected.end(), 20, 17);
  EXPECT_EQ(tried, expected);
  EXPECT_EQ(window.shown.size(), 1u);
  EXPECT_EQ(ecu.ErrorNumbers(), std::vector<int>({3, 17, 42}));
}

// One frame with 0xFF 0xFF in d3 and d4 clears the whole memory.
TEST_F(ErrorMemoryLine, ClearAllEmptiesTheMemory) {
  EXPECT_TRUE(ClearAllErrors(exchange));
  EXPECT_EQ(port.Requests(), std::vector<Frame>({WithChecksum({0x09, 0x83, 0x01, 0xFF, 0xFF})}));
  EXPECT_TRUE(ecu.ErrorNumbers().empty());
}

// With a list, Open starts a 1000 ms timer, Hold stops it and enables Restart, and after Close
// neither Restart nor Hold has any effect. Without a list the interval is 1 ms and Hold and
// Restart are ignored. StopForNoList stops that timer, and Restart is not offered until Close.
TEST(ErrorRefresh, StatesFollowTheUser) {
  using S = ErrorRefresh::State;
  struct Step {
    const char* action;
    S state;
    bool timer;
    int interval;
    bool restart;
  };
  struct Case {
    const char* what;
    bool listLoaded;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"list loaded",
       true,
       {{"open", S::Refreshing, true, 1000, false},
        {"hold", S::Held, false, 1000, true},
        {"hold", S::Held, false, 1000, true},
        {"restart", S::Refreshing, true, 1000, false},
        {"close", S::Closed, false, 1000, true},
        {"restart", S::Closed, false, 1000, true},
        {"hold", S::Closed, false, 1000, true}}},
      {"no list",
       false,
       {{"open", S::NoList, true, 1, false},
        {"hold", S::NoList, true, 1, false},
        {"restart", S::NoList, true, 1, false},
        {"nolist", S::NoList, false, 1, false},
        {"close", S::Closed, false, 1, true}}},
  };
  for (const Case& c : cases) {
    ErrorRefresh r;
    int i = 0;
    for (const Step& s : c.steps) {
      // Compares the action names as strings; each step runs exactly one action and then checks
      // the resulting state.
      const std::string a = s.action;
      if (a == "open") r.Open(c.listLoaded);
      if (a == "hold") r.Hold();
      if (a == "restart") r.Restart();
      if (a == "nolist") r.StopForNoList();
      if (a == "close") r.Close();
      EXPECT_EQ(r.Current(), s.state) << c.what << " step " << i;
      EXPECT_EQ(r.TimerRunning(), s.timer) << c.what << " step " << i;
      EXPECT_EQ(r.IntervalMs(), s.interval) << c.what << " step " << i;
      EXPECT_EQ(r.RestartEnabled(), s.restart) << c.what << " step " << i;
      EXPECT_EQ(r.NoList(), !c.listLoaded) << c.what << " step " << i;
      ++i;
    }
  }
}

}  // namespace
}  // namespace orv
