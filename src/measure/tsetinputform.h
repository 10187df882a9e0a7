#pragma once
// The data input setup: how the program reaches the ECU (port, input time-out) and how a
// measurement samples and logs (rate, time limit, units, file naming, channels and their
// parameters).

#include <QDialog>
#include <array>
#include <functional>

#include "lists/paramlist.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

namespace orv {

class Session;

class TSetInputForm : public QDialog {
  Q_OBJECT
 public:
  // `selectComPort` applies settings.portSelection (server, autodetection or a COM port) and
  // enables or disables the ECU commands.
  TSetInputForm(Session& program, std::function<void()> selectComPort, QWidget* parent = nullptr);

  // Fills the controls from the settings and the ECU's parameter list. Runs once, when the
  // dialog is first shown; later calls do nothing.
  void FormShow();
  // The port list changed: the new port is applied at once.
  void ChangeCommPort();
  // The track bar moved: the time-out applies at once, also to the open port.
  void DelayChange();
  // The channel count changed: show that many channel rows.
  void ChangeNumb();
  void SetInputOKClick();
  void SetInputCancelClick();

  // Esc and closing the window are Cancel.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetCaptions();
  // Asks the ECU for its list and shows the channel section filled from it, or hides the
  // section. Only the first ask, at show, reports an ECU that does not answer: after a port
  // change the port's own failure has been reported already.
  void ShowChannels(bool reportNoAnswer);
  // Numbers adapters plugged in since the last look and puts each port's device in its tool tip.
  void ShowPortDevices();
  QGroupBox* RadioGroup(const char* name);
  static int Checked(const QButtonGroup* group);
  static void Check(QButtonGroup* group, int id);

  Session& program_;
  std::function<void()> selectComPort_;
  bool formShown_ = false;
  bool filling_ = false;        // controls are being set from the settings, not by the user
  bool channelsShown_ = false;  // a parameter list was loaded
  int portAtShow_ = 0;

  QLabel* Label1 = nullptr;
  QComboBox* CommSelect = nullptr;
  QLabel* Label2 = nullptr;
  QComboBox* TimeSelect = nullptr;
  QLabel* Label3 = nullptr;
  QComboBox* TimeLimitSelect = nullptr;
  QLabel* Label22 = nullptr;
  QSlider* DelayTrackBar = nullptr;
  QLabel* DelayLabel = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label21 = nullptr;
  QGroupBox* MeasureGroup = nullptr;
  QButtonGroup* measureButtons_ = nullptr;
  QGroupBox* FileSaveGroup = nullptr;
  QButtonGroup* fileSaveButtons_ = nullptr;
  QLabel* Label5 = nullptr;
  QComboBox* ChanNumberBox = nullptr;
  std::array<QLabel*, kListSlots> channelLabels_{};    // Label6..Label20
  std::array<QComboBox*, kListSlots> channelLists_{};  // ComboBox2..ComboBox16
  QPushButton* SetInputOK = nullptr;
  QPushButton* SetInputCancel = nullptr;
};

}  // namespace orv
