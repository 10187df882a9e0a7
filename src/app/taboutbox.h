#pragma once
// The about box: product line, version from the program file, owner line, and a button that
// opens the per-user data folder.

#include <QDialog>

#include "app/program.h"

namespace orv {

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  TAboutBox(Program& program, QWidget* parent = nullptr);

  void Button1Click();

 private:
  Program& program_;
};

}  // namespace orv
