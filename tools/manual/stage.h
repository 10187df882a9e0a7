#pragma once
// The stage the manual's pictures are taken on: the program with the simulated ECU in the same
// process, on COM1, on quiet services (no box, dialog or desktop ever shows up), and its main
// window. Everything runs on the offscreen platform.

#include <QDialog>
#include <QImage>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/tmainform.h"
#include "base/services.h"
#include "ecusim/ecumodel.h"

namespace orv::manual {

// A clock that runs with the real time but never sleeps: a wait moves it on instead, so the
// simulated engine keeps its pace and exchanges take no time. The date is fixed, so the
// pictures do not change from build to build.
class QuickClock final : public Clock {
 public:
  QuickClock();
  std::uint64_t TickMs() const override;
  void SleepMs(std::uint32_t ms) override { skipped_ += ms; }
  LocalDateTime Now() const override;
  void Advance(std::uint64_t ms) { skipped_ += ms; }

 private:
  std::uint64_t start_;
  std::uint64_t skipped_ = 0;
};

// Boxes the program shows are noted, not shown.
class QuietBoxes final : public MessageBoxes {
 public:
  void Show(std::string_view body, std::string_view caption, MsgStyle style) override;
  // Noted like a box; the answer is No.
  bool Ask(std::string_view body, std::string_view caption) override;
  std::vector<std::string> shown;
};

// File dialogs answer with what the stage puts in `nextOpen`; everything else is cancelled.
class QuietDialogs final : public Dialogs {
 public:
  std::optional<std::filesystem::path> OpenFileName(std::string_view,
                                                    const std::vector<FileFilter>&,
                                                    const std::filesystem::path&) override;
  std::optional<std::filesystem::path> SaveFileName(std::string_view,
                                                    const std::vector<FileFilter>&,
                                                    const std::filesystem::path&, bool) override {
    return std::nullopt;
  }
  bool PrinterSetup() override { return false; }
  Printer* PrintDialog() override { return nullptr; }
  std::optional<std::int32_t> ChooseColor(std::int32_t) override { return std::nullopt; }

  std::optional<std::filesystem::path> nextOpen;
};

class QuietShell final : public Shell {
 public:
  bool Open(const std::filesystem::path&) override { return false; }
  void Explore(const std::filesystem::path&) override {}
};

class Stage {
 public:
  // `programDir`: the built program folder (the shipped lists, the program file);
  // `userDir`: an empty folder that stands in for the per-user data folder's parent.
  Stage(const std::filesystem::path& programDir, const std::filesystem::path& userDir);
  ~Stage();

  Program& program() { return *program_; }
  TMainForm& mainForm() { return *mainForm_; }
  sim::EcuModel& ecu() { return ecu_; }
  QuickClock& clock() { return clock_; }
  QuietDialogs& dialogs() { return dialogs_; }
  QuietBoxes& boxes() { return boxes_; }

  // Shows the main window; the port search it starts runs to its end.
  void Start();

 private:
  QuickClock clock_;
  QuietBoxes boxes_;
  QuietDialogs dialogs_;
  QuietShell shell_;
  sim::EcuModel ecu_{clock_};
  std::unique_ptr<Program> program_;
  std::unique_ptr<TMainForm> mainForm_;
};

// Lets the event loop run for `ms` milliseconds of real time.
void Settle(int ms);

// The picture of a window as the user sees it.
QImage Picture(QWidget& window);

// Runs `open`, which shows a modal window named `name`; once that window is up and has had
// `settleMs` to fill in, `onUp` gets it (to take pictures, press buttons), and then it is
// closed unless `onUp` closed it. Returns false when no such window came up.
bool WithModal(const std::function<void()>& open, const char* name, int settleMs,
               const std::function<void(QDialog&)>& onUp);

}  // namespace orv::manual
