#include "ecu/report.h"

// The report command: the report's file name, the filled template saved as a new document and
// opened, and every failure told to the user.

#include <cstdio>
#include <ctime>
#include <optional>
#include <system_error>

#include "base/atomicfile.h"
#include "common/catalogue.h"
#include "common/opendocument.h"
#include "ecu/ecucommands.h"
#include "ecu/ecudecode.h"
#include "ecu/reportfill.h"
#include "ecu/reportzip.h"
#include "ecu/session.h"

namespace orv {

namespace {

// Reports made within the same second get a number; past this many something else is wrong.
constexpr int kMaxCopies = 100;

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// The time stamp of the package's entries: the moment of the report, as the desktop shows it.
std::time_t ToTimeT(const LocalDateTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;
  const std::time_t v = std::mktime(&tm);
  return v == static_cast<std::time_t>(-1) ? 0 : v;
}

void Tell(Session& session, MsgKey body, MsgKey caption) {
  session.services.boxes.Show(Msg(body), Msg(caption), MsgStyle::ErrorSystemModal);
}

// Saves the package under the first free name of the moment; never over an existing file.
std::optional<std::filesystem::path> SaveNew(const std::filesystem::path& folder,
                                             const std::string& fieldText,
                                             const LocalDateTime& when,
                                             const std::vector<std::uint8_t>& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  for (int copy = 1; copy <= kMaxCopies; ++copy) {
    const std::filesystem::path path = folder / ReportFileName(fieldText, when, copy);
    switch (WriteNewFileAtomic(path, bytes)) {
      case NewFileResult::Written:
        return path;
      case NewFileResult::Exists:
        continue;
      case NewFileResult::Failed:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string ReportFileName(std::string_view fieldText, const LocalDateTime& when, int copy) {
  std::string name = "Report";
  bool gap = true;  // the "_" after "Report" stands for the gap before the text
  for (const char c : fieldText) {
    if (IsNameCharacter(c)) {
      if (gap) name += '_';
      name += c;
      gap = false;
    } else {
      gap = true;
    }
  }
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "_%04d-%02d-%02d_%02d-%02d-%02d", when.year, when.month,
                when.day, when.hour, when.minute, when.second);
  name += stamp;
  if (copy > 1) name += "_" + std::to_string(copy);
  return name + ".docx";
}

ReportResult MakeReportDocument(Session& session) {
  // An ECU that answers with an empty text gets a report with an empty field: only a failed
  // exchange means the link is lost.
  const std::optional<IdentificationTextBytes> id = AskIdentificationText(session.exchange);
  if (!id) {
    // A port that could not send has told the user so already.
    if (!session.exchange.TransferFailed()) {
      session.exchange.CloseLinkLostWindow();
      Tell(session, msgErrLinkLost, msgErrComm);
    }
    return {ReportOutcome::NoAnswer, {}};
  }
  const std::string fieldText = ReportFieldText(VINText(*id));

  std::optional<std::vector<ZipEntry>> package =
      ReadZipFile(session.folders.programDir / kReportTemplate);
  if (!package || !LooksLikeReportPackage(*package)) {
    Tell(session, msgErrReportOpen, msgErrRead);
    return {ReportOutcome::TemplateUnreadable, {}};
  }

  const LocalDateTime now = session.services.clock.Now();
  std::optional<std::vector<std::uint8_t>> bytes;
  if (FillReport(*package, fieldText)) bytes = WriteZip(*package, ToTimeT(now));
  const std::optional<std::filesystem::path> saved =
      bytes ? SaveNew(session.folders.userDir / kReportFolder, fieldText, now, *bytes)
            : std::nullopt;
  if (!saved) {
    Tell(session, msgErrReportWrite, msgErrRead);
    return {ReportOutcome::WriteFailed, {}};
  }

  // The report is saved either way; a desktop that has nothing to open it is told with the
  // saved file's path, so the user can find it.
  switch (session.services.shell.Open(*saved)) {
    case OpenResult::Opened:
      break;
    case OpenResult::NoOpener:
      Tell(session, msgErrWordStart, msgErrProgram);
      return {ReportOutcome::OpenFailed, *saved};
    case OpenResult::NoApplication:
      TellNotOpened(session.services.boxes, *saved);
      return {ReportOutcome::OpenFailed, *saved};
  }
  return {ReportOutcome::Opened, *saved};
}

}  // namespace orv
