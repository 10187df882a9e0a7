#pragma once
// The 3D load profile window: reads the profile once as it is shown and lists it as
// tab-separated text that the user can copy to the clipboard.

#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace orv {

class Session;

class TLoadProfile3DForm : public QDialog {
  Q_OBJECT
 public:
  explicit TLoadProfile3DForm(Session& program, QWidget* parent = nullptr);

  // Handlers, public so that tests drive them directly.
  void FormShow();
  void CopyBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Session& program_;
  QLabel* label1_ = nullptr;
  QPlainTextEdit* memo1_ = nullptr;
};

}  // namespace orv
