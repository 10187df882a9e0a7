#pragma once
// Program-wide state: the session every window works on, where the process started and the
// program file's version record. The main window owns the one instance; the windows it opens
// get its session.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/handover.h"
#include "common/verinfo.h"
#include "ecu/session.h"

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

class Program : public Session {
 public:
  Program(Services services, StartEnvironment env, std::filesystem::path programFile)
      : Session(services), env(std::move(env)), verInfo(std::move(programFile)) {}

  StartEnvironment env;
  VerInfo verInfo;

  // Makes the serial port driver at start; the program makes the real one, tests a simulated
  // one. Without it the program runs with no link to the ECU.
  std::function<std::unique_ptr<PortDriver>(Program&)> makePort;
  // Where the files of later starts arrive while this program runs; none in tests that do not
  // need them.
  HandoverInbox* handovers = nullptr;
};

}  // namespace orv
