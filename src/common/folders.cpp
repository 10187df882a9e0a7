#include "common/folders.h"

#include <system_error>

namespace orv {

namespace {
bool Set(const char* v) {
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
  f.userDir = base.empty() ? programDir : base / "HalvoDadidu" / "ORV";
  f.storePath = f.userDir / "store";
  return f;
}

void EnsureUserFolders(const AppFolders& folders) {
  std::error_code ec;
  std::filesystem::create_directories(folders.UserLstDir(), ec);
}

}  // namespace orv
