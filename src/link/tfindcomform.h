#pragma once
// The port search window: tries COM1 to COM8 in turn and shows, row by row, which port does
// not exist, which this user may not open, which is silent, and on which the ECU answered.
// Beside each port name stands the device behind it.

#include <QDialog>
#include <array>
#include <functional>

#include "base/services.h"
#include "link/comports.h"
#include "link/portselect.h"

class QLabel;
class QPushButton;

namespace orv {

class PortDriver;

class TFindCOMForm : public QDialog {
  Q_OBJECT
 public:
  // Numbers the adapters plugged in since the last look and tells what is behind COM1..COM12.
  using PortSurvey = std::function<std::vector<ComPortDevice>()>;

  // Without a survey the device column says "No device." for every port.
  TFindCOMForm(PortDriver& port, MessageBoxes& boxes, std::function<void(bool)> menuKeysOnOff,
               PortSurvey survey = {}, QWidget* parent = nullptr);

  // Runs the search; done by the first show, after the window has been drawn.
  void Scan();
  const AutodetectResult& Result() const { return result_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Row {
    QLabel* name = nullptr;    // CommLabelN
    QLabel* device = nullptr;  // CommDeviceLabelN: what COMn reaches
    QLabel* frame = nullptr;   // ImageN
    QLabel* icon = nullptr;    // Image1N
    QLabel* text = nullptr;    // CommTextLabelN
  };
  void ShowRow(int port, ProbeState state);
  // Asks the survey again and shows each port's device.
  void ShowDevices();

  PortDriver& port_;
  MessageBoxes& boxes_;
  std::function<void(bool)> menuKeysOnOff_;
  PortSurvey survey_;
  std::array<Row, kAutodetectPorts> rows_{};
  QLabel* stopImage_ = nullptr;
  QLabel* questionImage_ = nullptr;
  QLabel* checkImage_ = nullptr;
  AutodetectResult result_;
  bool scanned_ = false;
};

}  // namespace orv
