/*
 * Checks the atomic file helpers: whole-file replacement, reading up to a cap, the streaming
 * writer with WriteFrom and Commit, copying, and writing only new files. Each test runs in its own
 * temporary folder and compares the folder's sorted listing afterwards, so any temporary left
 * beside a target shows up as an extra name. Permissions are checked under fixed umasks, both for
 * files that are created and for files that are replaced.
 */
#include "base/atomicfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file_mode.h"
#include "temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(std::string_view s) {
  return Bytes(s.begin(), s.end());
}

void Put(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// directory_iterator gives no order, so names are sorted before being compared with fixed vectors.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class AtomicFileTest : public testing::Test {
 protected:
  test::TempDir dir_;
  // Members are built in declaration order, so dir_ exists before file_ is formed from its path.
  fs::path file_ = dir_.path() / "store.dat";
};

TEST_F(AtomicFileTest, WriteReplacesTheFileAndLeavesNoTemporary) {
  // The old content is longer than the new, so any leftover tail of the old file would show in the
  // contents.
  Put(file_, "a longer old content");
  ASSERT_TRUE(WriteFileAtomic(file_, ToBytes("new")));
  EXPECT_EQ(Contents(file_), "new");
  EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"store.dat"});

  // An empty byte list is valid input and gives an empty file, not a failure.
  ASSERT_TRUE(WriteFileAtomic(file_, {}));
  EXPECT_EQ(fs::file_size(file_), 0u);
  EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"store.dat"});
}

TEST_F(AtomicFileTest, WriteCreatesAMissingFile) {
  // Zero, 0xFF and newline bytes check that the data is written and read back as raw bytes, with
  // no translation and no stop at a zero.
  const Bytes bytes = {0, 1, 0xFF, '\n', 0};
  ASSERT_TRUE(WriteFileAtomic(file_, bytes));
  EXPECT_EQ(ReadFileHead(file_, 100), bytes);
}

TEST_F(AtomicFileTest, WriteWhereNoFileCanBeMadeFails) {
  // One target lies under a missing folder and one under a plain file. Both fail, nothing new
  // appears, and "plain" keeps its content.
  Put(dir_.path() / "plain", "x");
  for (const fs::path& target :
       {dir_.path() / "missing" / "store.dat", dir_.path() / "plain" / "store.dat"}) {
    SCOPED_TRACE(target);
    EXPECT_FALSE(WriteFileAtomic(target, ToBytes("new")));
  }
  EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"plain"});
  EXPECT_EQ(Contents(dir_.path() / "plain"), "x");
}

// The temporary name is unique: what an earlier, interrupted write left beside the target does
// not stand in the way.
TEST_F(AtomicFileTest, LeftoversBesideTheTargetDoNotBlockAWrite) {
  Put(file_, "old");
  // A folder and a file sit under names a fixed temporary name might take. The write still
  // succeeds and leaves both untouched.
  fs::create_directory(dir_.path() / "store.dat.tmp~");
  Put(dir_.path() / "store.dat.XXXXXX", "stale");
  ASSERT_TRUE(WriteFileAtomic(file_, ToBytes("new")));
  EXPECT_EQ(Contents(file_), "new");
  EXPECT_EQ(Names(dir_.path()),
            (std::vector<std::string>{"store.dat", "store.dat.XXXXXX", "store.dat.tmp~"}));
}

// The temporary file is written but cannot replace the target (a folder in its place): it is
// removed again, and the folder with its contents is left alone.
TEST_F(AtomicFileTest, FailedRenameRemovesTheTemporary) {
  fs::create_directory(file_);
  Put(file_ / "inside", "keep");
  EXPECT_FALSE(WriteFileAtomic(file_, ToBytes("new")));
  EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"store.dat"});
  EXPECT_EQ(Contents(file_ / "inside"), "keep");
}

TEST_F(AtomicFileTest, WriteIntoReadOnlyFolderFails) {
  // Root is not stopped by folder permissions, so the test would not fail there.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  Put(file_, "old");
  fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec);
  const bool written = WriteFileAtomic(file_, ToBytes("new"));
  // Permissions are restored before any check, so the temporary folder can always be removed
  // afterwards.
  fs::permissions(dir_.path(), fs::perms::owner_all);
  EXPECT_FALSE(written);
  EXPECT_EQ(Contents(file_), "old");
  EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"store.dat"});
}

TEST_F(AtomicFileTest, ReadFileHeadStopsAtTheCap) {
  Put(file_, "0123456789");
  struct Case {
    std::size_t maxBytes;
    std::string want;
  };
  // A cap of 0 reads nothing. Caps of 10, 11 and 4096, at or above the file's length, all return
  // the whole file.
  const std::vector<Case> cases = {
      {0, ""}, {4, "0123"}, {10, "0123456789"}, {11, "0123456789"}, {4096, "0123456789"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxBytes);
    const auto bytes = ReadFileHead(file_, c.maxBytes);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, ToBytes(c.want));
  }
}

TEST_F(AtomicFileTest, ReadFileHeadFailsOnFolderOrMissingFile) {
  EXPECT_FALSE(ReadFileHead(dir_.path(), 16).has_value());
  EXPECT_FALSE(ReadFileHead(dir_.path() / "missing", 16).has_value());
  Put(file_, "");
  EXPECT_EQ(ReadFileHead(file_, 16), Bytes{});  // empty but readable is not a failure
}

TEST_F(AtomicFileTest, WriteFromAppendsAtMostTheAskedBytes) {
  const fs::path from = dir_.path() / "from";
  Put(from, "0123456789");
  struct Case {
    std::uint64_t maxBytes;
    std::uint64_t copied;
    std::string contents;
  };
  // WriteFrom appends min(maxBytes, source length) after "head" and returns that count. A cap of
  // 25 copies only the 10 bytes present, and a cap of 0 copies none.
  for (const Case& c : {Case{4, 4, "head0123"}, Case{10, 10, "head0123456789"},
                        Case{25, 10, "head0123456789"}, Case{0, 0, "head"}}) {
    // The same target is reused, and each Commit replaces it, so each case sees only its own
    // contents.
    const fs::path target = dir_.path() / "to";
    AtomicFileWriter out(target);
    out.Write(std::string_view("head"));
    EXPECT_EQ(out.WriteFrom(from, c.maxBytes), c.copied) << c.maxBytes;
    ASSERT_TRUE(out.Commit());
    EXPECT_EQ(Contents(target), c.contents) << c.maxBytes;
  }
}

TEST_F(AtomicFileTest, CopyKeepsTheTargetWhenTheSourceCannotBeRead) {
  const fs::path target = dir_.path() / "backup";
  Put(target, "old");
  // A missing source and a folder as source both fail and leave "old" in place. After the
  // successful copy only two names remain, so no temporary is left.
  for (const fs::path& from : {dir_.path() / "missing", dir_.path()}) {
    EXPECT_FALSE(CopyFileAtomic(from, target)) << from;
    EXPECT_EQ(Contents(target), "old");
  }
  Put(dir_.path() / "new", "fresh bytes");
  ASSERT_TRUE(CopyFileAtomic(dir_.path() / "new", target));
  EXPECT_EQ(Contents(target), "fresh bytes");
  EXPECT_EQ(Names(dir_.path()), (std::vector<std::string>{"backup", "new"}));
}

// A new file never takes the place of another: a name that is taken, by a file or a folder,
// is left as it was and says so, and no temporary file stays behind.
TEST_F(AtomicFileTest, NewFileIsNeverWrittenOverAnother) {
  Put(dir_.path() / "taken", "keep");
  fs::create_directory(dir_.path() / "folder");
  struct Case {
    const char* name;
    NewFileResult result;
  };
  for (const Case& c :
       {Case{"free", NewFileResult::Written}, Case{"taken", NewFileResult::Exists},
        Case{"folder", NewFileResult::Exists}, Case{"missing/free", NewFileResult::Failed}}) {
    // "missing/free" gives Failed rather than Exists because its folder does not exist.
    EXPECT_EQ(WriteNewFileAtomic(dir_.path() / c.name, ToBytes("new")), c.result) << c.name;
  }
  EXPECT_EQ(Contents(dir_.path() / "free"), "new");
  EXPECT_EQ(Contents(dir_.path() / "taken"), "keep");
  EXPECT_TRUE(fs::is_empty(dir_.path() / "folder"));
  EXPECT_EQ(Names(dir_.path()), (std::vector<std::string>{"folder", "free", "taken"}));
}

// Every way a file is written gives it 0666 less the user's umask, as any file the user creates:
// a user who keeps their files private (umask 077) gets files nobody else can read.
TEST_F(AtomicFileTest, NewFilesFollowTheUmask) {
  const fs::path source = dir_.path() / "source";
  Put(source, "copied");
  // The source has every permission bit set, so a copy's mode shows it comes from the umask and
  // not from the source.
  fs::permissions(source, fs::perms::all);
  struct Writer {
    const char* name;
    // Plain function pointers work here because none of the lambdas captures anything.
    bool (*write)(const fs::path& target, const fs::path& source);
  };
  const Writer writers[] = {
      {"WriteFileAtomic",
       [](const fs::path& t, const fs::path&) { return WriteFileAtomic(t, ToBytes("x")); }},
      {"WriteNewFileAtomic",
       [](const fs::path& t, const fs::path&) {
         return WriteNewFileAtomic(t, ToBytes("x")) == NewFileResult::Written;
       }},
      {"CopyFileAtomic", [](const fs::path& t, const fs::path& s) { return CopyFileAtomic(s, t); }},
      {"AtomicFileWriter",
       [](const fs::path& t, const fs::path&) {
         AtomicFileWriter out(t);
         return out.Write(std::string_view("x")) && out.Commit();
       }},
  };
  struct Mask {
    mode_t umask;
    int mode;
  };
  // Each mode is 0666 with the mask's bits cleared: 0666 & ~077 = 0600, & ~022 = 0644, & ~002 =
  // 0664, and & ~0 = 0666.
  for (const Mask m : {Mask{077, 0600}, Mask{022, 0644}, Mask{002, 0664}, Mask{0, 0666}}) {
    const test::ScopedUmask umask(m.umask);
    for (const Writer& w : writers) {
      SCOPED_TRACE(testing::Message() << w.name << " under umask 0" << std::oct << m.umask);
      // The mask, written in decimal, goes into the name, so every writer under every mask writes
      // a new file.
      const fs::path target = dir_.path() / (std::string(w.name) + std::to_string(m.umask));
      ASSERT_TRUE(w.write(target, source));
      EXPECT_EQ(test::PermissionsOf(target), m.mode);
    }
  }
}

// A file that is replaced keeps the permissions its owner gave it, whatever the umask.
TEST_F(AtomicFileTest, ReplacedFileKeepsItsPermissions) {
  const test::ScopedUmask umask(022);
  // Under umask 022 a new file would get 0644, so each of these modes shows that the replaced file
  // keeps its own mode.
  for (const int mode : {0600, 0640, 0664}) {
    SCOPED_TRACE(mode);
    Put(file_, "old");
    fs::permissions(file_, static_cast<fs::perms>(mode));
    ASSERT_TRUE(WriteFileAtomic(file_, ToBytes("new")));
    EXPECT_EQ(test::PermissionsOf(file_), mode);
    EXPECT_EQ(Contents(file_), "new");
  }
}

}  // namespace
}  // namespace orv
