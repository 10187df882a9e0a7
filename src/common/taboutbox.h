#pragma once
// The about box: product line, version from the program file, owner line, and a button that
// opens the per-user data folder.

#include <QDialog>
#include <filesystem>

#include "base/services.h"
#include "common/verinfo.h"

namespace orv {

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  // `userDir`: the per-user data folder the button opens through `shell`.
  TAboutBox(const VerInfo& verInfo, Shell& shell, std::filesystem::path userDir,
            QWidget* parent = nullptr);

  void Button1Click();

 private:
  Shell& shell_;
  std::filesystem::path userDir_;
};

}  // namespace orv
