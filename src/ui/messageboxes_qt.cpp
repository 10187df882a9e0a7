// The message boxes on the toolkit's message box.

#include <QMessageBox>

#include "ui/services_qt.h"
#include "ui/stacking_qt.h"

namespace orv {

void QtMessageBoxes::Show(std::string_view body, std::string_view caption, MsgStyle style) {
  QMessageBox box(DialogParent());
  box.setObjectName("MessageBox");
  box.setWindowTitle(ToQ(caption));
  box.setText(ToQ(body));
  box.setStandardButtons(QMessageBox::Ok);
  switch (style) {
    case MsgStyle::Error:
    case MsgStyle::ErrorSystemModal:
      box.setIcon(QMessageBox::Critical);
      break;
    case MsgStyle::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case MsgStyle::InfoSystemModal:
      box.setIcon(QMessageBox::Information);
      break;
  }
  // A system-modal box blocks every window of the program; as the active window's transient it
  // opens in front of that window and its tool windows.
  if (style == MsgStyle::ErrorSystemModal || style == MsgStyle::InfoSystemModal)
    box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

bool QtMessageBoxes::Ask(std::string_view body, std::string_view caption) {
  QMessageBox box(DialogParent());
  box.setObjectName("MessageBox");
  box.setWindowTitle(ToQ(caption));
  box.setText(ToQ(body));
  box.setIcon(QMessageBox::Question);
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace orv
