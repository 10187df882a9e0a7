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
  fs::path file_ = dir_.path() / "store.dat";
};

TEST_F(AtomicFileTest, WriteReplacesTheFileAndLeavesNoTemporary) {
  Put(file_, "a longer old content");
  ASSERT_TRUE(WriteFileAtomic(file_, ToBytes("new")));
  EXPECT_EQ(Contents(file_), "new");
  EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"store.dat"});

  ASSERT_TRUE(WriteFileAtomic(file_, {}));
  EXPECT_EQ(fs::file_size(file_), 0u);
  EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"store.dat"});
}

TEST_F(AtomicFileTest, WriteCreatesAMissingFile) {
  const Bytes bytes = {0, 1, 0xFF, '\n', 0};
  ASSERT_TRUE(WriteFileAtomic(file_, bytes));
  EXPECT_EQ(ReadFileHead(file_, 100), bytes);
}

TEST_F(AtomicFileTest, WriteWhereNoFileCanBeMadeFails) {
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
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  Put(file_, "old");
  fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec);
  const bool written = WriteFileAtomic(file_, ToBytes("new"));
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
  for (const Case& c : {Case{4, 4, "head0123"}, Case{10, 10, "head0123456789"},
                        Case{25, 10, "head0123456789"}, Case{0, 0, "head"}}) {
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
    EXPECT_EQ(WriteNewFileAtomic(dir_.path() / c.name, ToBytes("new")), c.result) << c.name;
  }
  EXPECT_EQ(Contents(dir_.path() / "free"), "new");
  EXPECT_EQ(Contents(dir_.path() / "taken"), "keep");
  EXPECT_TRUE(fs::is_empty(dir_.path() / "folder"));
  EXPECT_EQ(Names(dir_.path()), (std::vector<std::string>{"folder", "free", "taken"}));
}

}  // namespace
}  // namespace orv
