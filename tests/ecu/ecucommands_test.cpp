// Every ECU command on a scripted line: the frames it sends, the reply it takes (a good reply of
// exactly the command's length and status), what it makes of the data bytes, and whether a
// silent ECU opens the link-lost window.

#include "ecu/ecucommands.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <optional>
#include <type_traits>
#include <vector>

#include "link/exchange.h"
#include "link/recording_linklost.h"
#include "link/scripted_port.h"
#include "recorders.h"

namespace orv {
namespace {

using test::ScriptedPort;
using Bytes = std::vector<std::uint8_t>;
using Values = std::vector<int>;

// A fresh Line per run keeps the requests and shown windows of one case out of the next; the
// link-lost view records each window instead of showing it.
struct Line {
  RecordingMessageBoxes boxes;
  ScriptedPort port;
  test::RecordingLinkLost window;
  Exchange exchange{boxes};

  Line() {
    port.SetInputTimeout(10);
    exchange.SetPort(&port);
    exchange.SetLinkLostView(&window);
  }
};

// Bytes 0..4 of a request and the checksum that goes with them.
Bytes Framed(Bytes b) {
  // Appends Checksum8 of bytes 0..4, giving the six-byte frame that port.requests holds.
  b.push_back(Checksum8(b.data(), b.size()));
  return b;
}

// 1, 2, ..., n: data bytes that are all told apart.
Bytes Counting(std::size_t n) {
  // Distinct values expose a decoder that reads from the wrong offset or length; the largest n
  // used is 32, well inside a byte.
  Bytes b(n);
  std::iota(b.begin(), b.end(), std::uint8_t{1});
  return b;
}

template <typename Range>
Values ValuesOf(const Range& r) {
  return Values(r.begin(), r.end());
}

// A command as the table runs it: the decoded reply as numbers, nothing when it failed.
using Command = std::function<std::optional<Values>(Exchange&)>;

// An integral reply becomes a one-element list and a range is copied element by element, so every
// command compares as optional<Values>, with a failure equal to std::nullopt.
template <typename T>
std::optional<Values> Decoded(const std::optional<T>& r) {
  if (!r) return std::nullopt;
  if constexpr (std::is_integral_v<T>)
    return Values{*r};
  else
    return ValuesOf(*r);
}
// Success gives an empty list, which differs from std::nullopt, so acknowledgment-only commands
// still show failure.
std::optional<Values> Acknowledged(bool ok) {
  return ok ? std::optional<Values>(Values{}) : std::nullopt;
}

TEST(EcuCommands, FramesRepliesAndLinkLost) {
  struct Case {
    const char* name;
    Command command;
    std::vector<Bytes> frames;  // bytes 0..4 of each request
    std::vector<ScriptedPort::Answer> replies;
    Values decoded;
    bool linkLost;  // a silent ECU opens the link-lost window
  };
  const auto good = [](Bytes data) { return ScriptedPort::Good(kDiagnosticStatus, data); };
  // The words are read low byte first: 0x0208 = 520, 0x0003 = 3, 0x0001 = 1, 0x7AAF = 31407;
  // BlockVersion repeats the first word, 520.
  const Bytes ident = {0x08, 0x02, 0x03, 0x00, 0x01, 0x00, 0xAF, 0x7A};
  // Step arguments travel as little-endian two's complement: -20 is 0xFFEC, sent as 0xEC 0xFF, and
  // the sampling address 0xF6B0 as 0xB0 0xF6. Replies decode the same way: 0xE8 0x03 is 1000 and
  // 0x50 0x00 is 80.
  const Case cases[] = {
      {"identification",
       [](Exchange& ex) {
         // With true, a silent ECU opens the link-lost window; the quiet case passes false and
         // expects no window.
         const auto id = AskIdentification(ex, true);
         if (!id) return std::optional<Values>();
         Values v = ValuesOf(id->bytes);
         v.insert(v.end(), id->words.begin(), id->words.end());
         v.push_back(id->BlockVersion());
         return std::optional<Values>(v);
       },
       {{0x09, 0x80, 0, 0, 0}},
       {good(ident)},
       {0x08, 0x02, 0x03, 0x00, 0x01, 0x00, 0xAF, 0x7A, 520, 3, 1, 31407, 520},
       true},
      {"identification, quiet",
       [](Exchange& ex) { return Acknowledged(AskIdentification(ex, false).has_value()); },
       {{0x09, 0x80, 0, 0, 0}},
       {good(ident)},
       {},
       false},
      {"engine hours",
       [](Exchange& ex) { return Decoded(AskEngineHours(ex)); },
       {{0x09, 0x81, 0, 0, 0}},
       {good(Counting(10))},
       ValuesOf(Counting(10)),
       true},
      {"identification text",
       [](Exchange& ex) { return Decoded(AskIdentificationText(ex)); },
       {{0x09, 0x82, 0, 0, 0}},
       {good(Counting(32))},
       ValuesOf(Counting(32)),
       false},
      {"instrument code: the first 16 of 32 bytes",
       [](Exchange& ex) { return Decoded(AskInstrumentCode(ex)); },
       {{0x09, 0x82, 1, 0, 0}},
       {good(Counting(32))},
       ValuesOf(Counting(16)),
       false},
      {"error bitmap",
       [](Exchange& ex) { return Decoded(AskErrorBitmap(ex)); },
       {{0x09, 0x83, 0, 0, 0}},
       {good(Counting(16))},
       ValuesOf(Counting(16)),
       true},
      {"error details: value word and state byte",
       [](Exchange& ex) {
         // The value word is bytes 0-1, low byte first (0x34, 0x12 gives 0x1234); the state is
         // byte 4, 0x40.
         const auto d = AskErrorDetails(ex, 127);
         return d ? std::optional<Values>(Values{d->value, d->state}) : std::nullopt;
       },
       {{0x09, 0x83, 2, 127, 0}},
       {good({0x34, 0x12, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0})},
       {0x1234, 0x40},
       true},
      {"clear one error",
       [](Exchange& ex) { return Acknowledged(ClearError(ex, 5)); },
       {{0x09, 0x83, 1, 5, 0}},
       {good({})},
       {},
       true},
      {"clear the error memory",
       [](Exchange& ex) { return Acknowledged(ClearErrorMemory(ex)); },
       {{0x09, 0x83, 1, 0xFF, 0xFF}},
       {good({})},
       {},
       true},
      {"CAN node: data byte 1",
       [](Exchange& ex) { return Decoded(AskCanNode(ex)); },
       {{0x09, 0x81, 1, 0, 0}},
       {good({0x00, 0x01, 0x00, 0x00})},
       {1},
       false},
      {"CAN node set: unlock, then the number",
       [](Exchange& ex) { return Acknowledged(WriteCanNode(ex, 1)); },
       {{0x03, 0x90, 0xF6, 0, 0}, {0x05, 1, 0, 0xFF, 0}},
       {ScriptedPort::Good(kCanStatus, {}), ScriptedPort::Good(kCanStatus, Counting(4))},
       {},
       false},
      {"governor mode",
       [](Exchange& ex) { return Decoded(AskGovernorMode(ex)); },
       {{0x09, 0x89, 2, 0, 0}},
       {good({1})},
       {1},
       false},
      {"governor mode switch: the mode in force",
       [](Exchange& ex) { return Decoded(SwitchGovernorMode(ex, 1)); },
       {{0x09, 0x89, 3, 1, 0}},
       {good({0})},
       {0},
       false},
      {"load profile block 4",
       [](Exchange& ex) { return Decoded(AskLoadProfileBlock(ex, 4)); },
       {{0x09, 0x8A, 4, 0, 0}},
       {good(Counting(20))},
       ValuesOf(Counting(20)),
       false},
      {"tachometer step -20",
       [](Exchange& ex) { return Decoded(SendCalibration(ex, TachometerCalibration(-20))); },
       {{0x09, 0x88, 1, 0xEC, 0xFF}},
       {good({})},
       {0},
       true},
      {"thermometer step -1: both halves",
       [](Exchange& ex) {
         // ThermometerCalibration yields two requests; returning at the first failure means a
         // silent ECU only ever sees the first frame.
         Values v;
         for (const CalibrationRequest& r : ThermometerCalibration(-1)) {
           const auto word = SendCalibration(ex, r);
           if (!word) return std::optional<Values>();
           v.push_back(*word);
         }
         return std::optional<Values>(v);
       },
       {{0x09, 0x88, 3, 0, 0xFF}, {0x09, 0x88, 4, 0xFF, 0}},
       {good({}), good({})},
       {0, 0},
       true},
      {"idle speed step +10: the value in force",
       [](Exchange& ex) { return Decoded(SendCalibration(ex, IdleSpeedCalibration(10))); },
       {{0x09, 0x89, 0, 0x0A, 0}},
       {good({0xE8, 0x03})},
       {1000},
       true},
      {"speed limit step -10",
       [](Exchange& ex) { return Decoded(SendCalibration(ex, SpeedLimitCalibration(-10))); },
       {{0x09, 0x89, 1, 0xF6, 0xFF}},
       {good({0x50, 0x00})},
       {80},
       true},
      {"end of calibration",
       [](Exchange& ex) { return Decoded(SendCalibration(ex, EndCalibration())); },
       {{0x09, 0x88, 0, 0, 0}},
       {good({})},
       {0},
       true},
      {"sampling slot 0: the ECU time counter",
       [](Exchange& ex) { return Acknowledged(SetSamplingSlot(ex, 0, 0xF6B0)); },
       {{0x09, 0x85, 0, 0xB0, 0xF6}},
       {good({})},
       {},
       true},
      {"sample: time counter, then 15 words",
       [](Exchange& ex) {
         // The ECU time counter comes first, then the words of slots 1 to 15; the request's last
         // byte 0x0F asks for those 15.
         const auto s = AskSample(ex);
         if (!s) return std::optional<Values>();
         Values v{s->ecuTime};
         v.insert(v.end(), s->words.begin(), s->words.end());
         return std::optional<Values>(v);
       },
       {{0x09, 0x84, 0, 0, 0x0F}},
       {good([] {
         // 32 bytes hold 16 little-endian words: word 0 at bytes 0-1 is the counter, and slot n
         // sits at bytes 2n and 2n+1, so slot 15 at bytes 30-31 gives 0xFFEE.
         Bytes d(32, 0);
         d[0] = 0x34;  // time counter
         d[1] = 0x12;
         d[2] = 0x02;  // word of slot 1
         d[3] = 0x01;
         d[30] = 0xEE;  // word of slot 15
         d[31] = 0xFF;
         return d;
       }())},
       {0x1234, 0x0102, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFEE},
       true},
  };

  // Each case runs twice: once against its script, checking the decoded values and the frames, and
  // once against an empty script.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Line answered;
    answered.port.script.assign(c.replies.begin(), c.replies.end());
    EXPECT_EQ(c.command(answered.exchange), c.decoded);
    std::vector<Bytes> framed;
    for (const Bytes& f : c.frames)
      framed.push_back(Framed(f));
    EXPECT_EQ(answered.port.requests, framed);

    // With no script the first frame is retried kMaxAttempts times and the sequence never reaches
    // its second frame.
    Line silent;
    EXPECT_EQ(c.command(silent.exchange), std::nullopt);
    // The first request is tried again and again; a sequence stops there.
    EXPECT_EQ(silent.port.requests, std::vector<Bytes>(kMaxAttempts, framed.front()));
    EXPECT_EQ(silent.window.shown.size(), c.linkLost ? 1u : 0u);
  }
}

// Ties the shared kIdentificationFrame constant to what AskIdentification actually sends, so the
// two cannot drift apart.
TEST(EcuCommands, IdentificationFrameIsWhatTheCommandSends) {
  Line line;
  AskIdentification(line.exchange, false);
  ASSERT_FALSE(line.port.requests.empty());
  EXPECT_EQ(line.port.requests[0], Bytes(kIdentificationFrame.begin(), kIdentificationFrame.end()));
}

// The unlock is answered and the number is not: the number is retried kMaxAttempts times, the
// write still reports success, and no window opens.
TEST(EcuCommands, CanNodeSetAcceptsAnyAnswerToTheNumber) {
  Line line;
  line.port.script = {ScriptedPort::Good(kCanStatus, {})};  // the number goes unanswered
  EXPECT_TRUE(WriteCanNode(line.exchange, 0));
  EXPECT_EQ(line.port.requests.size(), 1u + kMaxAttempts);
  EXPECT_TRUE(line.window.shown.empty());
}

}  // namespace
}  // namespace orv
