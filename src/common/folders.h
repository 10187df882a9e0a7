#pragma once
// Where the program finds its files: the program folder (the working directory at start; the
// manual, the report template and the shipped lists) and the per-user data folder (the store,
// the user's lists, the temporary recording).

#include <filesystem>
#include <string_view>

namespace orv {

struct AppFolders {
  std::filesystem::path programDir;
  std::filesystem::path userDir;
  std::filesystem::path storePath;

  std::filesystem::path UserLstDir() const { return userDir / "LST"; }
  std::filesystem::path ProgramLstDir() const { return programDir / "LST"; }
};

// The per-user folder is "HalvoDadidu/ORV" below $APPDATA when that is set and not empty, else
// below the XDG data home ($XDG_DATA_HOME when set and absolute, else $HOME/.local/share).
// Null pointers stand for unset variables. Without any of them the program folder is used.
AppFolders ResolveFolders(const std::filesystem::path& programDir, const char* appData,
                          const char* xdgDataHome, const char* home);

// The program folder: the folder of the program file when the shipped lists are there (an
// installed program, the build's program folder), else the working directory at start.
std::filesystem::path ChooseProgramDir(const std::filesystem::path& workingDir,
                                       const std::filesystem::path& programFile);

// Where a file dialog asked with a bare name starts: the working directory when the user may
// write there, else the home folder (a program started from the desktop's menu may have "/" as
// its working directory). `home` empty: the working directory.
std::filesystem::path DialogStartFolder(const std::filesystem::path& workingDir,
                                        const std::filesystem::path& home);

// Creates the per-user folder with its parents and its "LST" subfolder where missing.
// Failures are not reported here: a store that cannot be written says so when it is saved.
void EnsureUserFolders(const AppFolders& folders);

}  // namespace orv
