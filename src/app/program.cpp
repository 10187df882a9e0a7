/*
 * Fills a StartEnvironment from the running process: its working directory and the APPDATA,
 * XDG_DATA_HOME and HOME variables, each with a flag saying whether it was set.
 */
#include "app/program.h"

// The start environment taken from the running process.

#include <cstdlib>
#include <system_error>

namespace orv {

StartEnvironment StartEnvironment::FromProcess() {
  StartEnvironment env;
  std::error_code ec;
  // If the working directory cannot be read, the error stays in ec and the path is left empty.
  env.workingDir = std::filesystem::current_path(ec);
  // The flag tells an unset variable apart from one set to an empty string.
  auto take = [](const char* name, std::string& value, bool& set) {
    if (const char* v = std::getenv(name)) {
      value = v;
      set = true;
    }
  };
  take("APPDATA", env.appData, env.appDataSet);
  take("XDG_DATA_HOME", env.xdgDataHome, env.xdgDataHomeSet);
  take("HOME", env.home, env.homeSet);
  return env;
}

}  // namespace orv
