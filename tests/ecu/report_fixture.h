#pragma once
// A session on the simulated ECU (in-process, fake clock) with a program folder that holds the
// shipped report template and a fresh per-user folder: what the report tests start from. Also
// the helpers that read a saved report back.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "ecu/reportzip.h"
#include "ecu/session.h"
#include "ecusim/ecumodel.h"
#include "ecusim/simportdriver.h"
#include "recorders.h"
#include "temp_dir.h"

namespace orv::test {

// The template as the build puts it into the program folder.
inline std::filesystem::path ShippedReportTemplate() {
  return ORV_REPORT_TEMPLATE;
}

class ReportSession {
 public:
  ReportSession() {
    port.SetExistingPorts({1});
    port.SetPortAdr(1);
    port.SetBaudRateValue(38400);
    port.SetInputTimeout(10);
    port.PausePolling();
    port.Connect();
    session.exchange.SetPort(&port);
    session.folders.programDir = programDir.path();
    session.folders.userDir = userDir.path();
    std::filesystem::copy_file(ShippedReportTemplate(), programDir.path() / "Report.dotx");
    clock.SetNow({2026, 12, 13, 8, 5, 9, 0});
  }
  ~ReportSession() { session.exchange.SetPort(nullptr); }

  std::filesystem::path ReportsDir() const { return userDir.path() / "Reports"; }
  // The saved reports, by name.
  std::vector<std::string> Reports() const;

  TempDir programDir;
  TempDir userDir;
  FakeClock clock;
  RecordingMessageBoxes boxes;
  ScriptedDialogs dialogs;
  RecordingShell shell;
  sim::EcuModel ecu{clock};
  sim::SimulatedPortDriver port{clock, ecu, 1};
  Session session{Services{boxes, dialogs, shell, clock}};
};

// The text of the form field's result in a document's XML, entities resolved; none when the
// field or its result is not there. Read independently of the code that fills it: the runs'
// texts between the field's separator and its end.
std::optional<std::string> FormFieldResult(const std::string& documentXml, const std::string& name);

// One part of a saved package; empty when the package or the part cannot be read.
std::string PackagePart(const std::filesystem::path& package, const std::string& part);

}  // namespace orv::test
