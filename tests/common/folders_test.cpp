/*
 * Checks how the program resolves its folders from values handed in rather than from the real
 * environment. ResolveFolders takes the program folder and the AppData, XDG data and HOME values
 * and yields an AppFolders whose store and LST paths hang off the user folder. EnsureUserFolders
 * then creates that folder and its LST subfolder without throwing when it cannot. ChooseProgramDir
 * and DialogStartFolder decide by looking at the file system, so their tests build their own
 * temporary folders.
 */
#include "common/folders.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "temp_dir.h"

namespace orv {
namespace {

TEST(Folders, PerUserFolderFollowsTheEnvironment) {
  struct Case {
    const char* appData;
    const char* xdg;
    const char* home;
    const char* userDir;
  };
  // The rows trace the order of choice: a non-empty AppData wins and an empty one counts as unset;
  // XDG is used only when it is absolute, otherwise HOME/.local/share; with nothing set the
  // program folder itself is the user folder.
  const Case cases[] = {
      {"/users/ann/AppData", "/x", "/home/ann", "/users/ann/AppData/HalvoDadidu/ORV"},
      {"", "/data/xdg", "/home/ann", "/data/xdg/HalvoDadidu/ORV"},
      {nullptr, "/data/xdg", "/home/ann", "/data/xdg/HalvoDadidu/ORV"},
      {nullptr, "relative/xdg", "/home/ann", "/home/ann/.local/share/HalvoDadidu/ORV"},
      {nullptr, "", "/home/ann", "/home/ann/.local/share/HalvoDadidu/ORV"},
      {nullptr, nullptr, nullptr, "/opt/orv"},
  };
  for (const auto& c : cases) {
    const AppFolders f = ResolveFolders("/opt/orv", c.appData, c.xdg, c.home);
    EXPECT_EQ(f.userDir, std::filesystem::path(c.userDir)) << c.userDir;
    EXPECT_EQ(f.storePath, f.userDir / "store");
    EXPECT_EQ(f.programDir, "/opt/orv");
    EXPECT_EQ(f.ProgramLstDir(), "/opt/orv/LST");
  }
}

TEST(Folders, MissingFoldersAreCreatedAndExistingOnesKept) {
  test::TempDir dir;
  // Only AppData is given, pointing at an empty temporary folder, so the user folder below it does
  // not exist until EnsureUserFolders makes it.
  const AppFolders fresh = ResolveFolders("/opt/orv", dir.path().c_str(), nullptr, nullptr);
  EnsureUserFolders(fresh);
  EXPECT_TRUE(std::filesystem::is_directory(fresh.UserLstDir()));

  // A folder without its LST subfolder gets one; what it holds stays.
  std::filesystem::remove(fresh.UserLstDir());
  std::ofstream(fresh.storePath) << "x";
  EnsureUserFolders(fresh);
  EXPECT_TRUE(std::filesystem::is_directory(fresh.UserLstDir()));
  EXPECT_TRUE(std::filesystem::exists(fresh.storePath));
}

TEST(Folders, FailureToCreateIsNotFatal) {
  test::TempDir dir;
  // A plain file stands where the AppData folder would be, so creating anything below it must
  // fail.
  std::ofstream(dir.path() / "file") << "x";
  const auto blocked = (dir.path() / "file").string();
  const AppFolders f = ResolveFolders("/opt/orv", blocked.c_str(), nullptr, nullptr);
  EnsureUserFolders(f);  // must not throw
  EXPECT_FALSE(std::filesystem::exists(f.userDir));
}

TEST(Folders, ProgramFolderIsBesideTheProgramWhenTheListsAreThere) {
  test::TempDir installed;
  std::filesystem::create_directories(installed.path() / "LST");
  test::TempDir bare;
  struct Case {
    const char* what;
    std::filesystem::path programFile;
    std::filesystem::path expected;
  };
  // The program file's folder is chosen only when an LST folder sits beside it; otherwise, and for
  // an empty program path, the working folder is kept.
  const Case cases[] = {
      {"installed", installed.path() / "vna-orv", installed.path()},
      {"no lists beside it", bare.path() / "vna-orv", "/work/dir"},
      {"program file unknown", "", "/work/dir"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseProgramDir("/work/dir", c.programFile), c.expected) << c.what;
}

TEST(Folders, DialogsStartWhereTheUserCanWrite) {
  test::TempDir writable;
  EXPECT_EQ(DialogStartFolder(writable.path(), "/home/tech"), writable.path());
  EXPECT_EQ(DialogStartFolder("/nonexistent/folder", "/home/tech"), "/home/tech");
  EXPECT_EQ(DialogStartFolder("", "/home/tech"), "/home/tech");
  // Root can write to the file system root, so this case only holds for other users.
  if (::geteuid() != 0) {
    EXPECT_EQ(DialogStartFolder("/", "/home/tech"), "/home/tech");
  }
}

}  // namespace
}  // namespace orv
