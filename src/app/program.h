#pragma once
// Program-wide state: the settings, the folders, the services every window uses, and what the
// main window owns for the life of the process. The main window owns the one instance and hands
// it to each window it opens.

#include <filesystem>
#include <memory>
#include <string>

#include "app/folders.h"
#include "app/settings.h"
#include "app/verinfo.h"
#include "base/clock.h"
#include "base/services.h"

namespace orv {

// What the process found when it started: its working directory and the variables that
// decide where the per-user folder lies.
struct StartEnvironment {
  std::filesystem::path workingDir;
  std::string appData;
  bool appDataSet = false;
  std::string xdgDataHome;
  bool xdgDataHomeSet = false;
  std::string home;
  bool homeSet = false;

  static StartEnvironment FromProcess();
};

struct Services {
  MessageBoxes& boxes;
  Dialogs& dialogs;
  Shell& shell;
  Clock& clock;
};

class Program {
 public:
  Program(Services services, StartEnvironment env, std::filesystem::path programFile)
      : services(services), env(std::move(env)), verInfo(std::move(programFile)) {}

  Services services;
  StartEnvironment env;
  VerInfo verInfo;

  Settings settings{};  // all zero until the store has been read
  AppFolders folders;
  bool dataLoaded = false;  // a data log file is open
  std::string openFile;     // its full path while one is open
};

}  // namespace orv
