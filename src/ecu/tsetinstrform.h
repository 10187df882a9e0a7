#pragma once
// The calibration window: the technician picks an instrument, reads what it should show, and
// presses PgUp or PgDn (keys or buttons) until it does; every press sends one step to the ECU.
// Closing the window ends the calibration.

#include <QDialog>

#include "ecu/instruments.h"
#include "ecu/session.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QAction;

namespace orv {

class TSetInstrForm : public QDialog {
  Q_OBJECT
 public:
  // `instrumentIndex` is the instrument chosen last; it belongs to the caller, which keeps it
  // for the whole program run so that the next window starts with the same instrument.
  // `speedLimitEnabled` adds the vehicle speed limit to the list.
  TSetInstrForm(Session& program, int& instrumentIndex, bool speedLimitEnabled = false,
                QWidget* parent = nullptr);

  // The list's choice changed (and once when the window is shown): enter that instrument's
  // calibration mode.
  void ChangeInstrument();
  // One PgUp or PgDn press: counts it and sends one step of the instrument's size.
  void UpButtonClick();
  void DownButtonClick();
  void OKclick();
  // Ends the calibration; runs once, as the window closes.
  void CloseForm();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void BuildLayout();
  void FillList();
  void ShowPress(bool sent);
  void ShowValue();

  InstrumentCalibration calibration_;
  bool speedLimitEnabled_;
  bool started_ = false;
  bool closed_ = false;

  QComboBox* instrTypeBox_ = nullptr;
  QPlainTextEdit* informMemo_ = nullptr;
  QLabel* idleLabel_ = nullptr;
  QLineEdit* idleEdit_ = nullptr;
  QLineEdit* dataEdit_ = nullptr;
  QPushButton* upButton_ = nullptr;
  QPushButton* downButton_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QAction* plusAction_ = nullptr;
  QAction* minusAction_ = nullptr;
};

}  // namespace orv
