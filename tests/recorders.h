#pragma once
// Services that answer without a user: message boxes and shell calls are remembered, dialogs
// answered from a script. Tests and benchmarks install them in place of the Qt ones.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/services.h"

namespace orv {

// Remembers every box instead of showing it.
class RecordingMessageBoxes final : public MessageBoxes {
 public:
  struct Box {
    std::string body;
    std::string caption;
    MsgStyle style;
  };
  void Show(std::string_view body, std::string_view caption, MsgStyle style) override {
    boxes.push_back({std::string(body), std::string(caption), style});
    // What happens while a real box would be open, e.g. a window timer firing.
    if (whileShown) whileShown();
  }
  // Questions are remembered apart from the boxes and answered from `answers`, front first;
  // once they are used up every question is answered Yes.
  bool Ask(std::string_view body, std::string_view caption) override {
    questions.push_back({std::string(body), std::string(caption), MsgStyle::Warning});
    if (whileShown) whileShown();
    if (answers.empty()) return true;
    const bool answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  std::vector<Box> boxes;
  std::vector<Box> questions;
  std::vector<bool> answers;
  std::function<void()> whileShown;
};

class RecordingShell final : public Shell {
 public:
  bool Open(const std::filesystem::path& document) override {
    opened.push_back(document);
    return openAnswer;
  }
  void Explore(const std::filesystem::path& folder) override { explored.push_back(folder); }
  bool openAnswer = true;  // what Open answers: whether the desktop took the document
  std::vector<std::filesystem::path> opened;
  std::vector<std::filesystem::path> explored;
};

// Answers dialogs from a script: each call takes the next prepared answer (none = cancel).
class ScriptedDialogs final : public Dialogs {
 public:
  std::optional<std::filesystem::path> OpenFileName(std::string_view title,
                                                    const std::vector<FileFilter>& filters,
                                                    const std::filesystem::path& start) override;
  std::optional<std::filesystem::path> SaveFileName(std::string_view title,
                                                    const std::vector<FileFilter>& filters,
                                                    const std::filesystem::path& start,
                                                    bool confirmOverwrite = true) override;
  bool PrinterSetup() override {
    ++printerSetupCalls;
    return printerSetupAnswer;
  }
  Printer* PrintDialog() override {
    ++printDialogCalls;
    return printAnswer;
  }
  std::optional<std::int32_t> ChooseColor(std::int32_t initial) override {
    colorAsked.push_back(initial);
    if (colorAnswers.empty()) return std::nullopt;
    const std::optional<std::int32_t> a = colorAnswers.front();
    colorAnswers.erase(colorAnswers.begin());
    return a;
  }

  std::vector<std::optional<std::filesystem::path>> openAnswers;
  std::vector<std::optional<std::filesystem::path>> saveAnswers;
  std::vector<std::optional<std::int32_t>> colorAnswers;  // taken front first
  std::vector<std::int32_t> colorAsked;
  bool printerSetupAnswer = false;
  int printerSetupCalls = 0;
  Printer* printAnswer = nullptr;  // the printer the print dialog confirms; none = cancel
  int printDialogCalls = 0;
  struct Asked {
    std::string title;
    std::vector<FileFilter> filters;
    std::filesystem::path start;
    bool confirmOverwrite = true;  // save dialogs: whether an existing file was to be confirmed
  };
  std::vector<Asked> asked;
  // What happens while a real file dialog would be open, e.g. a window timer firing.
  std::function<void()> whileAsked;
};

}  // namespace orv
