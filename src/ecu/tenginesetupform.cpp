/*
 * Builds the engine setup dialog and drives an EngineSetup bound to the session's exchange. A show
 * that is not spontaneous resets the setup, polls once at once and starts the timer. Each tick
 * polls and then copies the setup's view into the labels and button states. The buttons only pass
 * requests to the setup; the window changes when ShowView next runs. Every close goes through
 * done, which stops the timer, resets the setup and closes the exchange's link-lost window.
 */
#include "ecu/tenginesetupform.h"

// The engine setup window: its buttons, the once-a-second timer, and the mode switch dialog.

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QTransform>
#include <QVBoxLayout>

#include "ecu/session.h"
#include "ui/pictures_qt.h"
#include "ui/services_qt.h"

namespace orv {

namespace {

// Time between the start of one wait and the next tick; the wait counts from the end of each poll.
constexpr int kPollMs = 1000;

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);  // Enter belongs to Close
  return button;
}

}  // namespace

// exec runs a modal loop, so the poll that called the notice waits until OK is pressed.
void ShowModeSwitchBox(QWidget* parent, const QString& text) {
  QMessageBox box(parent);
  box.setObjectName("ModeSwitchBox");
  box.setWindowTitle("Confirm");
  box.setIcon(QMessageBox::Question);
  box.setText(text);
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

// An empty notice falls back to ShowModeSwitchBox, so notice_ can always be called.
TEngineSetupForm::TEngineSetupForm(Session& program, QWidget* parent, ModeSwitchNotice notice)
    : QDialog(parent),
      program_(program),
      setup_(program.exchange),
      notice_(notice ? std::move(notice) : ModeSwitchNotice(&ShowModeSwitchBox)) {
  setObjectName("EngineSetupForm");
  setWindowTitle("Engine Setup");

  auto* group1 = new QGroupBox(" Engine Control Strategy ", this);
  group1->setObjectName("GroupBox1");
  auto* label3 = new QLabel("Current Mode: ", group1);
  label3->setObjectName("Label3");
  // Until the first poll the window shows no mode and no CAN node, and every change button is
  // disabled.
  modeDisplay_ = new QLabel(ToQ(EngineModeText(EngineMode::NotSupported)), group1);
  modeDisplay_->setObjectName("ModeDisplay");
  setToTorque_ = MakeButton(group1, "SetToTorque", "Change to Torque Mode (default)");
  setToSpeed_ = MakeButton(group1, "SetToSpeed", "Change to All Speed Governor Mode");
  setToTorque_->setEnabled(false);
  setToSpeed_->setEnabled(false);
  auto* modeRow = new QHBoxLayout;
  modeRow->addWidget(label3);
  modeRow->addWidget(modeDisplay_, 1);
  auto* group1Layout = new QVBoxLayout(group1);
  group1Layout->addLayout(modeRow);
  group1Layout->addWidget(setToTorque_);
  group1Layout->addWidget(setToSpeed_);

  auto* group2 = new QGroupBox(" CAN node ID ", this);
  group2->setObjectName("GroupBox2");
  canIdLabel_ = new QLabel(ToQ(CanIdText(std::nullopt)), group2);
  canIdLabel_->setObjectName("CurrentCANIDLabel");
  canTo0_ = MakeButton(group2, "BtnSetCANIDto0", "Set CANID = 0");
  canTo1_ = MakeButton(group2, "BtnSetCANIDto1", "Set CANID = 1");
  canTo0_->setEnabled(false);
  canTo1_->setEnabled(false);
  auto* canButtons = new QHBoxLayout;
  canButtons->addWidget(canTo0_);
  canButtons->addWidget(canTo1_);
  auto* group2Layout = new QVBoxLayout(group2);
  group2Layout->addWidget(canIdLabel_);
  group2Layout->addLayout(canButtons);

  auto* close = new QPushButton("Close", this);
  close->setObjectName("Button2");
  close->setDefault(true);
  auto* closeRow = new QHBoxLayout;
  closeRow->addStretch(1);
  closeRow->addWidget(close);

  auto* right = new QVBoxLayout;
  right->addWidget(group1);
  right->addWidget(group2);
  right->addStretch(1);
  right->addLayout(closeRow);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(SidePictureLabel(this, QSize(64, 220)), 0, Qt::AlignTop);
  layout->addLayout(right, 1);

  engineTimer_ = new QTimer(this);
  engineTimer_->setObjectName("EngineTimer");
  engineTimer_->setInterval(kPollMs);

  connect(engineTimer_, &QTimer::timeout, this, &TEngineSetupForm::EngineTimerTick);
  connect(setToTorque_, &QPushButton::clicked, this, &TEngineSetupForm::SetToTorqueClick);
  connect(setToSpeed_, &QPushButton::clicked, this, &TEngineSetupForm::SetToSpeedClick);
  connect(canTo0_, &QPushButton::clicked, this, &TEngineSetupForm::BtnSetCANIDto0Click);
  connect(canTo1_, &QPushButton::clicked, this, &TEngineSetupForm::BtnSetCANIDto1Click);
  // Escape also rejects, so both reach done and FormClose.
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TEngineSetupForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A restore from the task bar is spontaneous and leaves the running poll cycle and the setup
  // state alone.
  if (!event->spontaneous()) FormShow();
}

void TEngineSetupForm::FormShow() {
  // Reset comes first so the view starts from the setup's initial state. The tick that follows
  // fills the window without waiting one interval.
  setup_.Reset();
  EngineTimerTick();
  engineTimer_->start();
}

void TEngineSetupForm::EngineTimerTick() {
  // The "cannot transfer" box is open: its own exchange is still running.
  if (program_.exchange.Holding()) return;
  // No second poll may start while this one, or its dialog, is still running.
  engineTimer_->stop();
  // When Poll reports a message, the window is updated first, so the box opens over the current
  // state.
  setup_.Poll([this](std::string_view text) {
    ShowView();
    notice_(this, ToQ(text));
  });
  ShowView();
  // The timer restarts only after the poll and any notice have returned.
  engineTimer_->start();
}

// The form keeps no state of its own: each label and button follows the setup's view.
void TEngineSetupForm::ShowView() {
  const EngineSetupView& v = setup_.View();
  canIdLabel_->setText(ToQ(CanIdText(v.canId)));
  canTo0_->setEnabled(v.canTo0Enabled);
  canTo1_->setEnabled(v.canTo1Enabled);
  modeDisplay_->setText(ToQ(EngineModeText(v.mode)));
  setToTorque_->setEnabled(v.toTorqueEnabled);
  setToSpeed_->setEnabled(v.toSpeedEnabled);
}

void TEngineSetupForm::SetToTorqueClick() {
  setup_.RequestTorque();
}

void TEngineSetupForm::SetToSpeedClick() {
  setup_.RequestSpeed();
}

void TEngineSetupForm::BtnSetCANIDto0Click() {
  setup_.SetCanNode(0);
}

void TEngineSetupForm::BtnSetCANIDto1Click() {
  setup_.SetCanNode(1);
}

void TEngineSetupForm::FormClose() {
  // The timer stops before the reset, so no tick can poll a setup that is being reset.
  engineTimer_->stop();
  setup_.Reset();
  program_.exchange.CloseLinkLostWindow();
}

// Every way of closing the dialog reaches FormClose here before the dialog itself closes.
void TEngineSetupForm::done(int result) {
  FormClose();
  QDialog::done(result);
}

}  // namespace orv
