#pragma once
// Program-wide state: the settings, the folders, the services every window uses, and what the
// main window owns for the life of the process. The main window owns the one instance and hands
// it to each window it opens.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "analysis/chartlayout.h"
#include "analysis/recordedset.h"
#include "app/folders.h"
#include "app/settings.h"
#include "app/verinfo.h"
#include "base/clock.h"
#include "base/services.h"
#include "link/exchange.h"
#include "link/portdriver.h"
#include "measure/paramlist.h"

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
  // The opened recording and where its chart lies on the screen.
  RecordedData recorded;
  ChartLayout chart;

  // Makes the serial port driver at start; the program makes the real one, tests a simulated
  // one. Without it the program runs with no link to the ECU.
  std::function<std::unique_ptr<PortDriver>(Program&)> makePort;
  std::unique_ptr<PortDriver> port;
  // The one request/reply exchange with the ECU and its state.
  Exchange exchange{services.boxes};
  // The parameter list last loaded for the connected ECU (measurement, input setup, errors).
  ParamList paramList;
};

}  // namespace orv
