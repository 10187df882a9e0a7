#pragma once
// The services through which the program talks to the user and the desktop. The windows get
// them from the Program object; the program installs the Qt ones, tests their own recorders.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"

namespace orv {

class Printer;

// The four kinds of message box. Every box has a single OK button; a question has Yes and No.
enum class MsgStyle {
  Error,             // read and write failures, no answer from the ECU
  Warning,           // files of the wrong kind, a replaced parameter list
  ErrorSystemModal,  // failures of the ECU link, the port, the server and the report
  InfoSystemModal,   // the text export finished
};

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Body and caption are UTF-8. Returns when the user has closed the box.
  virtual void Show(std::string_view body, std::string_view caption, MsgStyle style) = 0;
  // A question with the buttons Yes and No, No the default; true when the user answered Yes.
  // Closing the box answers No.
  virtual bool Ask(std::string_view body, std::string_view caption) = 0;
};

// The desktop shell: open a document with its default application, open a folder in the
// file browser. Open says whether the desktop took the document; callers for whom a missing
// viewer is not the program's fault ignore it.
class Shell {
 public:
  virtual ~Shell() = default;
  virtual bool Open(const std::filesystem::path& document) = 0;
  virtual void Explore(const std::filesystem::path& folder) = 0;
};

// File and printer dialogs. A filter is a description and a pattern, e.g. {"Data file", "*.dat"}.
struct FileFilter {
  std::string description;
  std::string pattern;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Empty result when the user cancels.
  virtual std::optional<std::filesystem::path> OpenFileName(std::string_view title,
                                                            const std::vector<FileFilter>& filters,
                                                            const std::filesystem::path& start) = 0;
  // With `confirmOverwrite` off, choosing an existing file asks nothing; the caller decides.
  virtual std::optional<std::filesystem::path> SaveFileName(std::string_view title,
                                                            const std::vector<FileFilter>& filters,
                                                            const std::filesystem::path& start,
                                                            bool confirmOverwrite = true) = 0;
  // The system's printer setup; true when the user confirmed.
  virtual bool PrinterSetup() = 0;
  // The print dialog on the printer the printer setup configures: that printer when the user
  // confirmed, none when cancelled.
  virtual Printer* PrintDialog() = 0;
  // The colour dialog, starting at `initial` (0x00BBGGRR); empty when cancelled.
  virtual std::optional<std::int32_t> ChooseColor(std::int32_t initial) = 0;
};

// The services a window reaches the user, the desktop and the time through.
struct Services {
  MessageBoxes& boxes;
  Dialogs& dialogs;
  Shell& shell;
  Clock& clock;
};

}  // namespace orv
