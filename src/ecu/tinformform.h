#pragma once
// The ECU information window: identification, rack zero position, instrument code, engine
// identification text and engine hours (in total and per load mode, as bars). While it is open
// it reads everything again every 500 ms.

#include <QDialog>
#include <array>

#include "ecu/ecuinfo.h"
#include "ecu/session.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace orv {

class TInformForm : public QDialog {
  Q_OBJECT
 public:
  explicit TInformForm(Session& program, QWidget* parent = nullptr);

  // Captions, bars hidden until the first hours arrive, one read cycle, then the timer.
  void FormShow();
  // One read cycle; none while the "cannot transfer" box is open.
  void InfoTimerTick();

  QTimer* InfoTimer() const { return infoTimer_; }

  // Closing by the button, Esc or the title bar stops the reads and takes a link-lost window
  // this window may have raised with it.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildLayout();
  void BuildChart();
  void SetCaptions();
  void ShowReading(const InfoReading& reading);
  void ShowHours(const EngineHours& hours);

  Session& program_;
  QTimer* infoTimer_ = nullptr;

  QLineEdit* swId_ = nullptr;
  QLineEdit* drawId_ = nullptr;
  QLineEdit* reserved_ = nullptr;
  QLineEdit* canId_ = nullptr;
  QLineEdit* srpos_ = nullptr;
  QLineEdit* spv0_ = nullptr;
  QLineEdit* vin_ = nullptr;
  QLineEdit* vdo_ = nullptr;
  std::array<QLineEdit*, 5> engineTime_{};  // total, then the four modes above their bars
  std::array<QFrame*, 4> bars_{};           // Shape1..Shape4
  std::array<QFrame*, 4> shadows_{};        // Shape9..Shape12
  QFrame* bevel_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace orv
