#include "measure/tblockdataform.h"

// The measurement window: the run made and ticked on its timer, the channels and values it
// shows, the live view placed beside it, and the recording saved when it ends.

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "base/picture.h"
#include "base/placement.h"
#include "common/catalogue.h"
#include "common/settings.h"
#include "ecu/connectedlist.h"
#include "ecu/session.h"
#include "measure/datalogfile.h"
#include "measure/tviewdatform.h"
#include "ui/services_qt.h"
#include "ui/stacking_qt.h"

namespace orv {

namespace {
constexpr const char* kNumberPicture = "###0.00";
}  // namespace

TBlockDataForm::TBlockDataForm(Session& program, QWidget* parent)
    : QDialog(parent), program_(program) {
  setObjectName("BlockDataForm");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  BuildLayout();

  dataTimer_ = new QTimer(this);
  dataTimer_->setObjectName("DataTimer");
  dataTimer_->setTimerType(Qt::PreciseTimer);
  connect(dataTimer_, &QTimer::timeout, this, &TBlockDataForm::DataTimerTick);
  connect(dataStart_, &QToolButton::clicked, this, &TBlockDataForm::DataStartClick);
  connect(dataStop_, &QToolButton::clicked, this, &TBlockDataForm::DataStopClick);
  connect(dataBuf_, &QToolButton::clicked, this, &TBlockDataForm::SaveBuf);
  connect(graphView_, &QCheckBox::clicked, this, &TBlockDataForm::CheckBox1Click);
  connect(setGraph_, &QPushButton::clicked, this, &TBlockDataForm::SetGraphBtnClick);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);

  // The window sees its keys before the control that has the focus.
  for (QWidget* child : findChildren<QWidget*>())
    child->installEventFilter(this);
}

TBlockDataForm::~TBlockDataForm() {
  dataTimer_->stop();
}

void TBlockDataForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A restore from the task bar shows the window again; it is still the same visit.
  if (!event->spontaneous() && !shown_) FormShow();
}

void TBlockDataForm::FormShow() {
  shown_ = true;
  closing_ = false;
  Settings& s = program_.settings;
  // A link-lost window left from before belongs to no one now.
  program_.exchange.CloseLinkLostWindow();
  move(s.measureWindowLeft, s.measureWindowTop);
  // Should the program end without closing this window, it opens at the top next time.
  s.measureWindowTop = 10;

  SetCaptions();
  for (QWidget* w : std::initializer_list<QWidget*>{graphView_, dataStart_, dataStop_})
    w->setEnabled(true);
  inputTime_->clear();
  bytes_->clear();

  if (!GetLSTDat(program_.exchange, program_.folders, s, program_.services.boxes,
                 program_.paramList)) {
    OfferInterruptedRecording(false);
    // The first tick tells the user and closes the window.
    noCommunication_ = true;
    openFailed_ = true;
    dataTimer_->setInterval(1);
    dataTimer_->start();
    return;
  }

  OfferInterruptedRecording(true);
  MakeRun();
  health_.emplace(program_.services.clock.TickMs(), program_.exchange.RetriedAttempts());
  ShowLiveButtons();
  dataTimer_->setInterval(MeasureTimerIntervalMs(s));

  view_ = new TViewDatForm(program_, this);
  // Queued: the live view finishes its own closing before this window closes.
  connect(view_, &TViewDatForm::closedByUser, this, &QDialog::reject, Qt::QueuedConnection);
  view_->FormShow();
  PlaceLiveView();
  view_->show();
  StackWith(view_, parentWidget());

  SetChan();
  graphView_->setChecked(s.liveViewGraphOn);
  dataTimer_->start();

  panel0_->setText(QString::number(SampleRateMs(s)) + ToQ(Msg(msgLblMsSpaced)));
  panel1_->setText(ToQ(Msg(msgLblBlockVersion)) + QString::number(program_.paramList.blockVersion));
}

void TBlockDataForm::PlaceLiveView() {
  BesideRequest r;
  r.remembered = {view_->x(), view_->y()};
  r.userPlaced = LiveViewPlacedByUser(program_.settings);
  r.width = view_->frameGeometry().width();
  r.height = view_->frameGeometry().height();
  r.owner = FrameOf(this);
  r.keepClear = ScreenBounds({dataStart_, dataStop_, dataBuf_, graphView_, setGraph_, close_});
  r.screen = AvailableScreenOf(this);
  const ScreenPoint at = PlaceBeside(r);
  view_->move(at.x, at.y);
}

void TBlockDataForm::MakeRun() {
  const auto n = static_cast<std::size_t>(
      std::clamp(program_.settings.channelCount, 1, static_cast<int>(kListSlots)));
  const auto& all = program_.paramList.channels;
  run_ = std::make_unique<MeasureRun>(program_.exchange,
                                      std::vector<TDataClass>(all.begin(), all.begin() + n),
                                      program_.paramList.LimitAddress, TempFilePath());
}

std::filesystem::path TBlockDataForm::TempFilePath() const {
  return program_.folders.userDir / "temp.dat";
}

void TBlockDataForm::SetChan() {
  if (run_) ApplyChannelState(run_->SetupChannels());
}

void TBlockDataForm::ApplyChannelState(bool ready) {
  graphView_->setEnabled(ready);
  dataStart_->setEnabled(ready);
  dataStop_->setEnabled(ready);
  dataBuf_->setEnabled(ready && !dataStart_->isChecked());
}

void TBlockDataForm::ShowLiveButtons() {
  dataStop_->setChecked(true);
  dataBuf_->setEnabled(true);
  setGraph_->setEnabled(true);
}

void TBlockDataForm::ShowNumber(QLineEdit* edit, double value) {
  edit->setText(ToQ(FormatPicture(value, kNumberPicture, LocaleDecimalSeparator())));
}

void TBlockDataForm::DataTimerTick() {
  if (program_.exchange.Holding()) return;
  if (noCommunication_) {
    dataTimer_->stop();
    noCommunication_ = false;
    setEnabled(false);
    program_.services.boxes.Show(Msg(msgNoCommCheckPort), Msg(msgErrRead), MsgStyle::Error);
    setEnabled(true);
    reject();
    return;
  }
  if (!run_) return;
  // The tick sets the channels up again first when the link came back or the ECU restarted.
  const bool setupDue = program_.exchange.ResendChannels;
  const MeasureRun::Tick tick =
      run_->OnTick(program_.settings.units, LogLimitMinutes(program_.settings));
  if (setupDue && tick != MeasureRun::Tick::Holding) ApplyChannelState(run_->ChannelsReady());
  if (health_) {
    health_->OnTick(tick, program_.services.clock.TickMs(), program_.exchange.RetriedAttempts());
    panel2_->setText(ToQ(health_->PanelText()));
  }
  ShowTick(tick);
}

void TBlockDataForm::ShowTick(MeasureRun::Tick tick) {
  using Tick = MeasureRun::Tick;
  if (tick == Tick::Holding || tick == Tick::NoSample) return;
  ShowNumber(ecuTime_, run_->EcuTime());
  if (tick == Tick::Ignored) return;
  if (view_ != nullptr) view_->Draw(*run_);
  switch (tick) {
    case Tick::Recorded:
      ShowNumber(inputTime_, run_->Elapsed());
      ShowNumber(bytes_, run_->RecordedKBytes());
      break;
    case Tick::TimeLimit:
      ShowNumber(inputTime_, run_->Elapsed());
      ShowLiveButtons();
      FinishRecordingAfterTick(false);
      break;
    case Tick::RecordingFailed:
      // The disk took no more: what is already on it is offered for saving.
      ShowLiveButtons();
      FinishRecordingAfterTick(true);
      break;
    default:
      break;
  }
}

void TBlockDataForm::FinishRecordingAfterTick(bool failed) {
  saveDue_ = true;
  QTimer::singleShot(0, this, [this, failed] {
    // Closing the window in between has saved it already.
    if (!saveDue_ || !run_) return;
    if (failed)
      CreateFileFailedMessage(run_->TempFile(), Msg(msgErrRecord)).ShowOn(program_.services.boxes);
    FinishRecording();
  });
}

void TBlockDataForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // The view was shown before this window was mapped, and a window manager may then stack it
  // under the main window: bring it up once this window is on the screen and active.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && view_ != nullptr &&
      !viewRaised_) {
    viewRaised_ = true;
    view_->raise();
  }
}

void TBlockDataForm::CheckBox1Click() {
  program_.settings.liveViewGraphOn = graphView_->isChecked();
  if (view_ != nullptr) view_->ChangeView();
}

void TBlockDataForm::SetGraphBtnClick() {
  // The graph setup dialog lives with the analysis windows; the main window hands it in through
  // openGraphSetup, which runs it modally in measurement mode: it edits the measurement's graph
  // set in place, writes the user list on OK, and "Set to default" may reload the list.
  if (openGraphSetup) openGraphSetup();
  TakeChangedChannels();
  if (view_ == nullptr) return;
  view_->ChangeView();
  if (program_.settings.liveViewGraphOn) view_->StartDraw();
}

void TBlockDataForm::TakeChangedChannels() {
  // "Set to default" in the graph setup replaces the channel records; the ECU must then sample
  // the new ones. The button is disabled while recording, so no recording is cut.
  if (!run_ || run_->Recording()) return;
  const auto& all = program_.paramList.channels;
  const auto& current = run_->Channels();
  const bool same = std::equal(current.begin(), current.end(), all.begin());
  if (same) return;
  MakeRun();
  if (view_ != nullptr) view_->ShowLabel();
  SetChan();
}

QString TBlockDataForm::StatusText(int panel) const {
  return panel == 0 ? panel0_->text() : panel == 1 ? panel1_->text() : panel2_->text();
}

bool TBlockDataForm::KeyDown(int key) {
  switch (key) {
    case Qt::Key_Escape:
      reject();
      return true;
    case Qt::Key_G:
      if (dataStart_->isEnabled()) {
        dataStart_->setChecked(true);
        DataStartClick();
      }
      return true;
    case Qt::Key_S:
      if (dataStop_->isEnabled()) {
        dataStop_->setChecked(true);
        DataStopClick();
      }
      return true;
    case Qt::Key_V:
      graphView_->click();  // toggles and reports, unless disabled
      return true;
    case Qt::Key_B:
      if (dataBuf_->isEnabled()) SaveBuf();
      return true;
    default:
      return false;
  }
}

void TBlockDataForm::keyPressEvent(QKeyEvent* event) {
  if ((event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0 && KeyDown(event->key()))
    return;
  QDialog::keyPressEvent(event);
}

bool TBlockDataForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0 && KeyDown(key->key()))
      return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TBlockDataForm::done(int result) {
  // The live view closed, say, while a save dialog is open: the window closes once the save is
  // over, as the save still needs the run.
  if (saving_) {
    closeRequested_ = true;
    return;
  }
  // A second close while the first one still runs its save dialog changes nothing.
  if (closing_) return;
  closing_ = true;
  CloseForm();
  QDialog::done(result);
}

void TBlockDataForm::EndSave() {
  saving_ = false;
  if (closeRequested_) {
    closeRequested_ = false;
    reject();
  }
}

void TBlockDataForm::CloseForm() {
  dataTimer_->stop();
  program_.exchange.CloseLinkLostWindow();
  if (openFailed_) return;
  program_.settings.measureWindowLeft = x();
  program_.settings.measureWindowTop = y();
  if (run_ && run_->Recording()) {
    dataStop_->setChecked(true);
    DataStopClick();
  } else if (run_ && saveDue_) {
    FinishRecording();
  }
  if (view_ != nullptr) {
    view_->CloseFromOwner();
    view_->deleteLater();
    view_ = nullptr;
  }
  run_.reset();
}

}  // namespace orv
