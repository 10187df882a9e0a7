#pragma once
// The engine setup window: shows and changes the governor mode and the ECU's CAN node,
// polling the ECU once a second.

#include <QDialog>
#include <QString>
#include <functional>

#include "ecu/enginesetup.h"

class QLabel;
class QPushButton;
class QTimer;

namespace orv {

class Session;

class TEngineSetupForm : public QDialog {
  Q_OBJECT
 public:
  // Tells the user how a mode switch went; returns when the dialog is closed. The program
  // shows a confirmation box with a single OK button, tests record the text.
  using ModeSwitchNotice = std::function<void(QWidget* parent, const QString& text)>;

  explicit TEngineSetupForm(Session& program, QWidget* parent = nullptr,
                            ModeSwitchNotice notice = {});

  // Handlers, public so that tests drive them without waiting for the timer.
  void FormShow();
  void EngineTimerTick();
  void SetToTorqueClick();
  void SetToSpeedClick();
  void BtnSetCANIDto0Click();
  void BtnSetCANIDto1Click();
  void FormClose();

  QTimer* EngineTimer() const { return engineTimer_; }
  const EngineSetup& Setup() const { return setup_; }

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowView();

  Session& program_;
  EngineSetup setup_;
  ModeSwitchNotice notice_;

  QLabel* modeDisplay_ = nullptr;
  QPushButton* setToTorque_ = nullptr;
  QPushButton* setToSpeed_ = nullptr;
  QLabel* canIdLabel_ = nullptr;
  QPushButton* canTo0_ = nullptr;
  QPushButton* canTo1_ = nullptr;
  QTimer* engineTimer_ = nullptr;
};

// The program's mode switch dialog: a confirmation box with one OK button.
void ShowModeSwitchBox(QWidget* parent, const QString& text);

}  // namespace orv
