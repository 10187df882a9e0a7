/*
 * Derives the program folder, the per-user folder and the store path from paths and environment
 * values, chooses a file dialog's start folder, and creates the user's list folder.
 */
#include "common/folders.h"

// Finding the program folder and the per-user data folder, the start folder of file dialogs, and
// making the user's folders.

#include <unistd.h>

#include <system_error>

namespace orv {

namespace {
bool Set(const char* v) {
  // A pointer that is null or points to an empty string counts as unset.
  return v != nullptr && *v != '\0';
}
}  // namespace

AppFolders ResolveFolders(const std::filesystem::path& programDir, const char* appData,
                          const char* xdgDataHome, const char* home) {
  AppFolders f;
  f.programDir = programDir;
  std::filesystem::path base;
  if (Set(appData)) {
    base = appData;
  } else if (Set(xdgDataHome) && std::filesystem::path(xdgDataHome).is_absolute()) {
    base = xdgDataHome;
  } else if (Set(home)) {
    base = std::filesystem::path(home) / ".local" / "share";
  }
  // When no variable gave a base, the user's files go in the program folder itself, without the
  // HalvoDadidu/ORV part.
  f.userDir = base.empty() ? programDir : base / "HalvoDadidu" / "ORV";
  f.storePath = f.userDir / "store";
  return f;
}

std::filesystem::path ChooseProgramDir(const std::filesystem::path& workingDir,
                                       const std::filesystem::path& programFile) {
  if (programFile.empty()) return workingDir;
  const std::filesystem::path dir = programFile.parent_path();
  std::error_code ec;
  // A folder that cannot be checked counts as absent, as the error_code form does not throw.
  return std::filesystem::is_directory(dir / "LST", ec) ? dir : workingDir;
}

std::filesystem::path DialogStartFolder(const std::filesystem::path& workingDir,
                                        const std::filesystem::path& home) {
  if (home.empty()) return workingDir;
  if (!workingDir.empty() && ::access(workingDir.c_str(), W_OK | X_OK) == 0) return workingDir;
  return home;
}

void EnsureUserFolders(const AppFolders& folders) {
  std::error_code ec;
  std::filesystem::create_directories(folders.UserLstDir(), ec);
}

}  // namespace orv
