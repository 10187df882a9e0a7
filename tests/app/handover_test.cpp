// The message a second start sends, and the lock that decides which start is the first.

#include "app/handover.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "recorders.h"
#include "temp_dir.h"

namespace orv {
namespace {

// Copies each character of the string into one byte, for feeding the decoder.
std::vector<std::uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

// Writes the value as four bytes, least significant first, so 0x01020304 becomes 04 03 02 01.
std::string U32(std::uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}

// Lays out a message as the decoder is expected to read it: the magic "ORVH", the count, then each
// path's length and bytes. The count is passed separately so that cases can make it disagree with
// the paths.
std::string Message(std::uint32_t count, const std::vector<std::string>& paths) {
  std::string m = "ORVH" + U32(count);
  for (const std::string& p : paths)
    m += U32(static_cast<std::uint32_t>(p.size())) + p;
  return m;
}

// Partial means the bytes so far could still grow into a valid message. Bad means something can
// never be part of one. Complete, with the files, comes only for an exact whole message. In every
// other case the file list stays empty.
TEST(Handover, ReaderTakesOnlyWholeWellFormedMessages) {
  using Status = HandoverRead::Status;
  const std::string good = Message(1, {"/home/u/Zapis 1.dat"});
  // One slash plus kMaxHandoverPath - 1 letters is exactly kMaxHandoverPath bytes, the longest
  // name accepted. One byte more is refused.
  const std::string longest = "/" + std::string(kMaxHandoverPath - 1, 'a');
  struct Case {
    const char* what;
    std::string bytes;
    Status status;
    std::vector<std::string> files;
  };
  // Ten bytes of the good message are the magic, the count and two of the four length bytes. A
  // count larger than what arrived may still be completed, so it is Partial. Bytes beyond the
  // count are Bad. Names must be non-empty, absolute, free of zero bytes and valid UTF-8, which
  // rules out overlong forms, surrogates and code points past U+10FFFF.
  const Case cases[] = {
      {"one file", good, Status::Complete, {"/home/u/Zapis 1.dat"}},
      {"no file", Message(0, {}), Status::Complete, {}},
      {"two files", Message(2, {"/a.dat", "/b.dat"}), Status::Complete, {"/a.dat", "/b.dat"}},
      {"non-ASCII name", Message(1, {"/d/Měření ž.dat"}), Status::Complete, {"/d/Měření ž.dat"}},
      {"longest name", Message(1, {longest}), Status::Complete, {longest}},
      {"nothing yet", "", Status::Partial, {}},
      {"magic only", "ORVH", Status::Partial, {}},
      {"cut in a length", good.substr(0, 10), Status::Partial, {}},
      {"cut in the name", good.substr(0, good.size() - 1), Status::Partial, {}},
      {"count says more than came", Message(2, {"/a.dat"}), Status::Partial, {}},
      {"wrong magic", "ORVX" + U32(0), Status::Bad, {}},
      {"stranger's first byte", "G", Status::Bad, {}},
      {"byte past the end", good + "x", Status::Bad, {}},
      {"count says fewer than came", Message(0, {"/a.dat"}), Status::Bad, {}},
      {"too many files", Message(kMaxHandoverFiles + 1, {}), Status::Bad, {}},
      {"huge count", "ORVH" + U32(0xFFFFFFFF), Status::Bad, {}},
      {"name too long", Message(1, {longest + "a"}), Status::Bad, {}},
      {"huge length", "ORVH" + U32(1) + U32(0xFFFFFFFF) + "/x", Status::Bad, {}},
      {"empty name", Message(1, {""}), Status::Bad, {}},
      {"relative name", Message(1, {"a.dat"}), Status::Bad, {}},
      {"zero byte in name", Message(1, {std::string("/a\0b.dat", 8)}), Status::Bad, {}},
      {"Windows-1252 name", Message(1, {"/\xC8ten\xED.dat"}), Status::Bad, {}},
      {"cut UTF-8 sequence", Message(1, {"/a\xC5"}), Status::Bad, {}},
      {"overlong slash", Message(1, {"/a\xC0\xAF/"}), Status::Bad, {}},
      {"surrogate", Message(1, {"/\xED\xA0\x80"}), Status::Bad, {}},
      {"past U+10FFFF", Message(1, {"/\xF4\x90\x80\x80"}), Status::Bad, {}},
      {"more than any message", std::string(kMaxHandoverBytes + 1, 'O'), Status::Bad, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> bytes = Bytes(c.bytes);
    const HandoverRead read = DecodeHandover(bytes);
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(read.files, c.files);
  }
}

// What the encoder writes must decode back to the same files. It must refuse each input the
// decoder would reject: a relative name, non-UTF-8 bytes, a name one byte over the limit, and one
// file too many.
TEST(Handover, WriterRefusesWhatTheReaderWouldRefuse) {
  const std::vector<std::string> good = {"/home/u/a b.dat", "/tmp/Měření.dat"};
  const std::optional<std::string> m = EncodeHandover(good);
  ASSERT_TRUE(m);
  const HandoverRead read = DecodeHandover(Bytes(*m));
  EXPECT_EQ(read.status, HandoverRead::Status::Complete);
  EXPECT_EQ(read.files, good);

  const std::vector<std::vector<std::string>> refused = {
      {"relative.dat"},
      {"/\xC8.dat"},
      {std::string(kMaxHandoverPath + 1, '/')},
      std::vector<std::string>(kMaxHandoverFiles + 1, "/a.dat"),
  };
  for (const auto& files : refused)
    EXPECT_FALSE(EncodeHandover(files));
}

// The socket name carries the effective user id, so users sharing a folder get separate sockets.
TEST(Handover, SocketLiesInTheRuntimeFolderAndNamesTheUser) {
  const std::string uid = std::to_string(::geteuid());
  EXPECT_EQ(HandoverSocketPath("/run/user/1000", false),
            std::filesystem::path("/run/user/1000/vna-orv." + uid));
  // Without a runtime folder (or with a relative one) the user's private folder under /tmp.
  for (const char* runtime : {static_cast<const char*>(nullptr), "", "run/user"}) {
    const auto path = HandoverSocketPath(runtime, true);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, std::filesystem::path("/tmp/orv-" + uid) / ("vna-orv." + uid));
  }
  // The lock file sits beside the socket, under the socket's name with ".lock" appended.
  EXPECT_EQ(HandoverLockPath("/run/user/1/vna-orv.1"), "/run/user/1/vna-orv.1.lock");
}

// Taking the lock again succeeds for the holder but fails for any other instance. Destroying the
// holder frees the lock yet leaves its file behind. When the folder is missing, the lock cannot be
// taken at all.
TEST(Handover, OnlyOneHoldsTheLockAndItIsFreeAgainOnceReleased) {
  test::TempDir dir;
  const std::filesystem::path file = dir.path() / "vna-orv.lock";
  auto first = std::make_unique<InstanceLock>();
  InstanceLock second;
  EXPECT_TRUE(first->TryTake(file));
  EXPECT_TRUE(first->TryTake(file));  // already held here
  EXPECT_FALSE(second.TryTake(file));
  EXPECT_FALSE(second.Held());
  // A program that ended (or crashed) leaves the file but not the lock.
  first.reset();
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_TRUE(second.TryTake(file));
  // No folder to put it in: nobody holds it.
  InstanceLock third;
  EXPECT_FALSE(third.TryTake(dir.path() / "missing" / "vna-orv.lock"));
}

// First and Alone return no status, and start goes on. HandedOver ends with status 0 and shows no
// box. NoAnswer ends with 1 and Unsendable with 2, and each shows one system-modal error box
// captioned with the program title; the Unsendable box names the file.
TEST(Handover, LaterStartThatCannotHandOverSaysSoInABoxAndEnds) {
  struct Case {
    StartRole role;
    std::optional<int> status;
    std::string body;  // empty: no box
  };
  const std::string file = "/home/u/run 1.dat";
  const Case cases[] = {
      {StartRole::First, std::nullopt, ""},
      {StartRole::Alone, std::nullopt, ""},
      {StartRole::HandedOver, 0, ""},
      {StartRole::NoAnswer, 1, std::string(Msg(msgHandoverNoAnswer))},
      {StartRole::Unsendable, 2, MsgFormat(msgHandoverBadName, {file})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.role));
    RecordingMessageBoxes boxes;
    EXPECT_EQ(LaterStartEnd(c.role, file, boxes), c.status);
    if (c.body.empty()) {
      EXPECT_TRUE(boxes.boxes.empty());
      continue;
    }
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].body, c.body);
    EXPECT_EQ(boxes.boxes[0].caption, Msg(msgAppTitle));
    EXPECT_EQ(boxes.boxes[0].style, MsgStyle::ErrorSystemModal);
  }
}

TEST(Handover, NameInTheBoxIsValidTextOfBoundedLength) {
  struct Case {
    std::string text;
    std::size_t most;
    std::string shown;
  };
  const Case cases[] = {
      {"/home/u/Zapis 1.dat", 100, "/home/u/Zapis 1.dat"},
      {"/a/\xC8.dat", 100, "/a/?.dat"},                          // a Latin-1 byte
      {"/a/\xE2\x82", 100, "/a/??"},                             // a character cut short
      {"/a/\xED\xA0\x80", 100, "/a/???"},                        // a surrogate
      {"/\xD0\x9C\xD0\x9C\xD0\x9C", 5, "/\xD0\x9C\xD0\x9C..."},  // cut between characters
      {"/abcdef", 7, "/abcdef"},
      {"/abcdefg", 7, "/abcdef..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string shown = ShowableText(c.text, c.most);
    EXPECT_EQ(shown, c.shown);
    // Every case's result must itself be valid UTF-8.
    EXPECT_TRUE(IsUtf8(shown));
  }
}

}  // namespace
}  // namespace orv
