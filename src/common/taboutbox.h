#pragma once
// The about box: product line, version from the program file, owner line, a button that opens
// the per-user data folder and, when the box is told where the manual is, one that opens it.

#include <QDialog>
#include <filesystem>

#include "base/services.h"
#include "common/verinfo.h"

namespace orv {

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  // `userDir`: the per-user data folder the button opens through `shell`; `manual`: the user
  // manual, opened the same way (empty: no manual button); `boxes`, when given, tells the user
  // that nothing opened the manual.
  TAboutBox(const VerInfo& verInfo, Shell& shell, std::filesystem::path userDir,
            QWidget* parent = nullptr, std::filesystem::path manual = {},
            MessageBoxes* boxes = nullptr);

  void Button1Click();
  void ManualButtonClick();

 private:
  Shell& shell_;
  MessageBoxes* boxes_ = nullptr;
  std::filesystem::path userDir_;
  std::filesystem::path manual_;
};

}  // namespace orv
