/*
 * Tests how GetLSTDat picks a parameter list for the block version the ECU reports. The first
 * place that has a file wins: the user's Ver_<version>.dls, then the shipped Ver_<version>.lst,
 * then Default.lst after a warning. A file with a bad header ends the lookup. The fixture puts a
 * ScriptedPort behind the Exchange and roots both folders in a temporary directory. The held list
 * carries kOldKey, so a test can tell whether a lookup replaced it. Each case rebuilds the
 * folders, resets the list and the message boxes, and queues one identification reply.
 */
#include "ecu/connectedlist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/folders.h"
#include "common/settings.h"
#include "link/exchange.h"
#include "link/scripted_port.h"
#include "recorders.h"
#include "temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::ScriptedPort;

// A list whose key tells which file it came from.
std::vector<std::uint8_t> ListWithKey(std::uint32_t key) {
  // Slot 0 points at entry 1, named "second", so a loaded list whose channels[0].Name is "second"
  // shows that the channels were built from the slots.
  ParamList l;
  l.key = key;
  l.params.resize(2);
  l.params[1].Name = "second";
  l.SlotParam[0] = 1;
  return EncodeLst(l);
}

// Creates the parent folders first, because each case deletes both folder trees before it places
// its files.
void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// BadHead writes a good list and then overwrites its first byte with 'X', which the loader rejects
// with "This is not a file of data!".
enum class File { Missing, Good, BadHead };

// One distinct key per source tells which file was loaded; kOldKey marks the list held before the
// lookup, which every failed lookup must leave untouched.
constexpr std::uint32_t kUserKey = 1, kShippedKey = 2, kDefaultKey = 3, kOldKey = 99;

class ListLookupTest : public ::testing::Test {
 protected:
  ListLookupTest() {
    port.SetInputTimeout(10);
    exchange.SetPort(&port);
    folders.programDir = dir.path() / "prog";
    folders.userDir = dir.path() / "user";
    settings.channelCount = 1;
    list.key = kOldKey;
  }
  // The identification reply: block version in d0-d1, three more words.
  void EcuAnswers(std::uint16_t version) {
    // Block version 482 is 0x01E2, sent low byte first: d0 = 0xE2, d1 = 0x01.
    port.script.push_back(ScriptedPort::Good(
        0x09, {static_cast<std::uint8_t>(version & 0xFF), static_cast<std::uint8_t>(version >> 8),
               0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
  }
  // Missing writes nothing, so after the folder removal in each case that path does not exist.
  void Place(const fs::path& path, File f, std::uint32_t key) {
    if (f == File::Missing) return;
    auto bytes = ListWithKey(key);
    if (f == File::BadHead) bytes[0] = 'X';
    WriteFile(path, bytes);
  }

  test::TempDir dir;
  RecordingMessageBoxes boxes;
  ScriptedPort port;
  Exchange exchange{boxes};
  AppFolders folders;
  Settings settings{};
  ParamList list;
};

TEST_F(ListLookupTest, LookupOrderAndMessages) {
  const std::string warning = "There is no file `" +
                              (dir.path() / "prog" / "LST" / "Ver_482.lst").string() +
                              "` with parameter list. Using parameters from `Default.lst`.";
  const std::string noDefault = "There is no file `Default.lst` with parameter list.";
  const std::string notData = "This is not a file of data!";
  struct Box {
    std::string body;
    MsgStyle style;
  };
  struct Case {
    const char* what;
    File user, shipped, fallback;
    bool loaded;
    std::uint32_t key;  // of the list held afterwards
    std::vector<Box> boxes;
  };
  const std::vector<Case> cases = {
      {"user list first", File::Good, File::Good, File::Good, true, kUserKey, {}},
      {"shipped list when no user list",
       File::Missing,
       File::Good,
       File::Good,
       true,
       kShippedKey,
       {}},
      {"default list after the warning",
       File::Missing,
       File::Missing,
       File::Good,
       true,
       kDefaultKey,
       {{warning, MsgStyle::Warning}}},
      {"nothing at all",
       File::Missing,
       File::Missing,
       File::Missing,
       false,
       kOldKey,
       {{warning, MsgStyle::Warning}, {noDefault, MsgStyle::Error}}},
      {"bad user list ends the lookup",
       File::BadHead,
       File::Good,
       File::Good,
       false,
       kOldKey,
       {{notData, MsgStyle::Warning}}},
      {"bad shipped list ends the lookup",
       File::Missing,
       File::BadHead,
       File::Good,
       false,
       kOldKey,
       {{notData, MsgStyle::Warning}}},
      {"bad default list",
       File::Missing,
       File::Missing,
       File::BadHead,
       false,
       kOldKey,
       {{warning, MsgStyle::Warning}, {notData, MsgStyle::Warning}}},
  };
  // Both trees are removed so that files placed for one case cannot satisfy the next.
  for (const auto& c : cases) {
    fs::remove_all(dir.path() / "prog");
    fs::remove_all(dir.path() / "user");
    Place(dir.path() / "user" / "LST" / "Ver_482.dls", c.user, kUserKey);
    Place(dir.path() / "prog" / "LST" / "Ver_482.lst", c.shipped, kShippedKey);
    Place(dir.path() / "prog" / "LST" / "Default.lst", c.fallback, kDefaultKey);
    // Lists of other versions are never taken.
    Place(dir.path() / "user" / "LST" / "Ver_483.dls", File::Good, 77);
    Place(dir.path() / "prog" / "LST" / "Ver_48.lst", File::Good, 77);
    boxes.boxes.clear();
    list = ParamList{};
    list.key = kOldKey;
    EcuAnswers(482);

    // A failed lookup leaves blockVersion at 0, yet shippedListPath is set in every case, even
    // when nothing loads.
    EXPECT_EQ(GetLSTDat(exchange, folders, settings, boxes, list), c.loaded) << c.what;
    EXPECT_EQ(list.key, c.key) << c.what;
    EXPECT_EQ(list.loaded, c.loaded) << c.what;
    EXPECT_EQ(list.blockVersion, c.loaded ? 482 : 0) << c.what;
    if (c.loaded) {
      EXPECT_EQ(list.channels[0].Name, "second") << c.what;
    }
    EXPECT_EQ(list.shippedListPath, dir.path() / "prog" / "LST" / "Ver_482.lst") << c.what;
    ASSERT_EQ(boxes.boxes.size(), c.boxes.size()) << c.what;
    for (std::size_t i = 0; i < c.boxes.size(); ++i) {
      EXPECT_EQ(boxes.boxes[i].body, c.boxes[i].body) << c.what;
      EXPECT_EQ(boxes.boxes[i].caption, "Data read error.") << c.what;
      EXPECT_EQ(boxes.boxes[i].style, c.boxes[i].style) << c.what;
    }
  }
  // Every lookup asked the ECU for its identification and nothing else.
  ASSERT_EQ(port.requests.size(), cases.size());
  // 0x89 is the checksum of 0x09 + 0x80; exactly one such request per case means no retries and no
  // other commands.
  for (const auto& r : port.requests)
    EXPECT_EQ(r, (std::vector<std::uint8_t>{0x09, 0x80, 0x00, 0x00, 0x00, 0x89}));
}

// A standing answer replaces the script for every request, so all kMaxAttempts tries get the same
// fault. A good reply carries status 0x09, so 0x0A counts as an error. Default.lst exists, yet the
// lookup must fail before reading any file: no path is recorded, no box is shown and the list
// keeps kOldKey.
TEST_F(ListLookupTest, NoAnswerFromTheEcu) {
  struct Case {
    const char* what;
    ScriptedPort::Answer answer;
  };
  const std::vector<Case> cases = {
      {"silence", {ScriptedPort::Kind::Silence, {}}},
      {"echo only", {ScriptedPort::Kind::EchoOnly, {}}},
      {"error status", ScriptedPort::Good(0x0A, {1, 2, 0, 0, 0, 0, 0, 0})},
  };
  WriteFile(dir.path() / "prog" / "LST" / "Default.lst", ListWithKey(kDefaultKey));
  for (const auto& c : cases) {
    port.standing = c.answer;
    port.requests.clear();
    EXPECT_FALSE(GetLSTDat(exchange, folders, settings, boxes, list)) << c.what;
    EXPECT_EQ(port.requests.size(), static_cast<std::size_t>(kMaxAttempts)) << c.what;
    EXPECT_EQ(list.key, kOldKey) << c.what;
    EXPECT_TRUE(list.shippedListPath.empty()) << c.what;
    EXPECT_TRUE(boxes.boxes.empty()) << c.what;
    // The lookup asks for no link-lost window.
    EXPECT_FALSE(exchange.LinkLostShown) << c.what;
  }
}

}  // namespace
}  // namespace orv
