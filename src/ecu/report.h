#pragma once
// The report command: the engine's identification text read from the ECU goes into the
// shipped report template, which is saved as a new document in the per-user folder and opened
// in the desktop's word processor. Every failure is told to the user with its message.

#include <filesystem>
#include <string>
#include <string_view>

#include "base/clock.h"

namespace orv {

class Session;

// The template in the program folder, and the folder of the filled reports in the per-user one.
inline constexpr std::string_view kReportTemplate = "Report.dotx";
inline constexpr std::string_view kReportFolder = "Reports";

// A report's file name without folder: "Report", the identification text (only letters,
// digits, "-" and "_" kept, every other run of characters one "_"), the date and the time:
// "Report_XTC74051RN0123456_2026-12-13_08-05-09". `copy` 2 and up adds "_2", "_3", ...
std::string ReportFileName(std::string_view fieldText, const LocalDateTime& when, int copy = 1);

enum class ReportOutcome {
  Opened,              // written and handed to the word processor
  NoAnswer,            // the ECU did not answer
  TemplateUnreadable,  // the template is missing or is no report template
  WriteFailed,         // the field could not be filled or the document not saved
  OpenFailed,          // saved, but the desktop could not open it
};

struct ReportResult {
  ReportOutcome outcome = ReportOutcome::NoAnswer;
  std::filesystem::path document;  // the saved report, when one was saved
};

// The whole command, messages included.
ReportResult MakeReportDocument(Session& session);

}  // namespace orv
