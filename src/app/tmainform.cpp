#include "app/tmainform.h"

// The main window's start and end, its resizing and key handling, the COM port and remote server
// at start, and the menu commands that open the other windows.

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "analysis/peaks/peakcache.h"
#include "analysis/tmovecursor.h"
#include "analysis/tsetgraph.h"
#include "analysis/ttimeset.h"
#include "app/chartpeaks.h"
#include "app/mainrules.h"
#include "common/catalogue.h"
#include "common/chartoptions.h"
#include "common/opendocument.h"
#include "common/taboutbox.h"
#include "ecu/tenginesetupform.h"
#include "ecu/terrorform.h"
#include "ecu/tinformform.h"
#include "ecu/tloadprofile3dform.h"
#include "ecu/tsetinstrform.h"
#include "link/portselect.h"
#include "link/tcomerrorform.h"
#include "link/tfindcomform.h"
#include "measure/tblockdataform.h"
#include "measure/tsetinputform.h"
#include "ui/imagecontrol_qt.h"
#include "ui/pictures_qt.h"
#include "ui/services_qt.h"

namespace orv {

namespace {
constexpr QSize kInitialClient(1076, 706);
constexpr QSize kGraphBitmap(4000, 1500);
constexpr const char* kManual = "Z9917305.pdf";
}  // namespace

TMainForm::TMainForm(Program& program, QWidget* parent) : QMainWindow(parent), program_(program) {
  setAcceptDrops(true);
  setObjectName("MainForm");
  setWindowIcon(ProgramIcon());
  BuildToolBar();
  BuildMenu();
  BuildWorkArea();
  FormCreate();
  // The key preview: every key pressed in this window passes AnyKeyDown first.
  qApp->installEventFilter(this);
  if (program_.handovers != nullptr)
    program_.handovers->SetReceiver(
        [this](const std::vector<std::string>& files) { TakeHandover(files); });
}

TMainForm::~TMainForm() {
  if (program_.handovers != nullptr) program_.handovers->SetReceiver({});
  program_.exchange.SetLinkLostView(nullptr);
  program_.exchange.SetPort(nullptr);
  program_.exchange.SetBridge(nullptr);
}

void TMainForm::FormCreate() {
  // The serial port driver, configured for the ECU line; the port is chosen at first show.
  if (program_.makePort) program_.port = program_.makePort(program_);
  if (PortDriver* port = program_.port.get()) {
    port->SetBaudRateValue(38400);
    port->SetOutBufSize(128);
    port->SetPollingDelay(5);
    port->SetInputTimeout(10);
    port->SetOutputTimeout(0);
  }
  program_.exchange.SetPort(program_.port.get());
  program_.exchange.SetBridge(&program_.bridge);
  linkLost_ = std::make_unique<LinkLostWindows>(this, program_.services.clock);
  program_.exchange.SetLinkLostView(linkLost_.get());

  // Keep the splash on the screen while the program settles: wait until the tick count in
  // whole seconds has moved on by two (one to two seconds).
  Clock& clock = program_.services.clock;
  const std::uint64_t startSecond = clock.TickMs() / 1000;
  while (clock.TickMs() / 1000 < startSecond + 2)
    clock.SleepMs(20);

  setWindowTitle(ToQ(Msg(msgAppTitle)));
  image1_->SetBitmapSize(kGraphBitmap);
  scrollBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  ApplyCaptions();

  dataLoaded_ = false;
  openFile_.clear();
  for (std::string_view name : kGraphCommandControls)
    SetControlEnabled(name, false);
  SetControlEnabled(kGraphType2Control, false);
  gridButton_->setChecked(false);
  gridMenu_->setChecked(false);
  cursorWindowOpen_ = false;

  const StartEnvironment& env = program_.env;
  program_.folders = ResolveFolders(ChooseProgramDir(env.workingDir, program_.verInfo.FilePath()),
                                    env.appDataSet ? env.appData.c_str() : nullptr,
                                    env.xdgDataHomeSet ? env.xdgDataHome.c_str() : nullptr,
                                    env.homeSet ? env.home.c_str() : nullptr);
  EnsureUserFolders(program_.folders);
  ReadStoreFile(program_.folders.storePath, program_.settings, program_.services.boxes);

  colorButton_->setChecked(program_.settings.colorToggle);
  gridButton_->setChecked(program_.settings.gridToggle);
  peaks_ = new ChartPeaks(
      ChartOptionsPath(program_.folders.storePath), PeakCacheFolder(program_.folders.userDir),
      toolBar_, [this] { RecomputeAndRedraw(); }, this);
  peaksMenu_->setChecked(peaks_->On());
  graphTypeBox_->setCurrentIndex(program_.settings.graphMode == 0 ? 0 : 1);

  resize(kInitialClient.width(), kInitialClient.height() + menuBar()->sizeHint().height());
  // The place the window returns to when it is restored from maximised.
  if (const QScreen* s = screen()) {
    const QRect area = s->availableGeometry();
    const Point at = CentredOnScreen({area.x(), area.y()}, {area.width(), area.height()},
                                     {frameGeometry().width(), frameGeometry().height()});
    move(at.x, at.y);
  }
  FormResize();
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!shownOnce_) {
    shownOnce_ = true;
    // Once the window has been drawn, before the user can act.
    QTimer::singleShot(0, this, &TMainForm::FormShow);
  }
}

void TMainForm::FormShow() {
  SelectCOMPort();
}

void TMainForm::SelectCOMPort() {
  const int selection = program_.settings.portSelection;
  PortDriver* port = program_.port.get();
  if (selection == kSelectNetwork) {
    // Down and up again, so that a server started since the last time is found.
    FreeRemoteServer();
    InitRemoteServer();
    return;
  }
  // Requests must not keep going to a server the user has left.
  FreeRemoteServer();
  if (port == nullptr) {
    MenuKeysOnOff(false);
    return;
  }
  if (selection == kSelectAutodetect) {
    TFindCOMForm find(
        *port, program_.services.boxes, [this](bool on) { MenuKeysOnOff(on); },
        [this] { return program_.comPorts.Survey(program_.folders.userDir); }, this);
    find.exec();
    return;
  }
  port->Disconnect();
  SetCommPort(*port, PortIndexOfSelection(selection), program_.settings.inputTimeoutMs,
              program_.services.boxes, [this](bool on) { MenuKeysOnOff(on); });
}

void TMainForm::InitRemoteServer() {
  orv::InitRemoteServer(program_.bridge,
                        static_cast<std::uint32_t>(program_.settings.inputTimeoutMs),
                        program_.services.boxes, [this](bool on) { MenuKeysOnOff(on); });
}

void TMainForm::FreeRemoteServer() {
  program_.bridge.Free();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (!closed_) {
    closed_ = true;
    CloseWin();
  }
  event->accept();
}

void TMainForm::CloseWin() {
  dataLoaded_ = false;
  SaveStoreFile(program_.folders.storePath, program_.settings, program_.services.boxes);
  program_.exchange.CloseLinkLostWindow();
  if (cursorWindow_) cursorWindow_->close();
  // Vanish at once; what remains of the teardown happens out of sight.
  hide();
  FreeRemoteServer();
  if (program_.port) program_.port->Disconnect();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}

void TMainForm::MenuKeysOnOff(bool on) {
  for (std::string_view name : kEcuCommandControls)
    SetControlEnabled(name, on);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == image1_) CursorMouse(*event);
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget->window() != this) return false;
  // The menu bar keeps its own keyboard navigation.
  if (qobject_cast<QMenuBar*>(widget) != nullptr) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  return AnyKeyDown(key->key(), key->modifiers());
}

bool TMainForm::AnyKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  // Modifier keys alone and Alt combinations belong to the menu.
  if (key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta ||
      (modifiers & Qt::AltModifier))
    return false;
  if (cursorWindowOpen_ && cursorWindow_ && (key == Qt::Key_Left || key == Qt::Key_Right)) {
    for (int step : CursorArrowSteps(key == Qt::Key_Right, modifiers & Qt::ControlModifier))
      cursorWindow_->MoveCursor(step);
  }
  return true;
}

void TMainForm::FileExit() {
  close();
}

// ECU windows; each is opened here once its window exists.
void TMainForm::BlockDataClick() {
  TBlockDataForm form(program_, this);
  form.openGraphSetup = [this, &form] {
    TSetGraph setup(program_, &form);
    setup.exec();
  };
  form.exec();
}

void TMainForm::BlockInformClick() {
  TInformForm form(program_, this);
  form.exec();
}

void TMainForm::BlockErrorMenuClick() {
  TErrorForm form(program_, this);
  form.exec();
}

void TMainForm::SetInstrClick() {
  TSetInstrForm form(program_, instrumentIndex_, false, this);
  form.exec();
}

void TMainForm::BlockSetInputMenuClick() {
  {
    TSetInputForm form(
        program_, [this] { SelectCOMPort(); }, this);
    form.exec();
  }
  // The units may have changed.
  RecomputeAndRedraw();
}

void TMainForm::BlockSetEngineMenuClick() {
  TEngineSetupForm form(program_, this);
  form.exec();
}

void TMainForm::BlockShowLoadProfile3DClick() {
  TLoadProfile3DForm form(program_, this);
  form.exec();
}

void TMainForm::TimeSetClick() {
  if (!dataLoaded_) return;
  bool confirmed = false;
  {
    TTimeSet dialog(recorded_, overviewChannel_, program_.services.boxes, this);
    confirmed = dialog.exec() == QDialog::Accepted;
  }
  // Whatever closed the dialog, the chart follows the window it left.
  RecomputeAndRedraw();
  // The recompute aligns the start to a tick: the cursor lays out on the aligned window.
  if (confirmed) CursorFormRedraw();
}

void TMainForm::PrintSetupClick() {
  program_.services.dialogs.PrinterSetup();
}

void TMainForm::SetkaClick() {
  bool& on = program_.settings.gridToggle;
  on = !on;
  gridButton_->setChecked(on);
  gridMenu_->setChecked(on);
  if (dataLoaded_) RedrawGraph();
}

void TMainForm::ChangeColorClick() {
  bool& on = program_.settings.colorToggle;
  on = !on;
  colorButton_->setChecked(on);
  colorMenu_->setChecked(on);
  if (dataLoaded_) RedrawGraph();
}

void TMainForm::PeaksClick() {
  peaks_->SetOn(!peaks_->On());
  peaksMenu_->setChecked(peaks_->On());
  if (!dataLoaded_) return;
  peaks_->Prepare(recorded_.header.FileName);
  RecomputeAndRedraw();
}

void TMainForm::ChangeGraphType() {
  if (dataLoaded_) {
    program_.settings.graphMode =
        static_cast<std::uint8_t>(GraphModeForItem(graphTypeBox_->currentIndex()));
  }
  FormResize();
}

void TMainForm::GraphType1MenuClick() {
  graphType1Menu_->setChecked(true);
  graphTypeBox_->setCurrentIndex(0);
  ChangeGraphType();
}

void TMainForm::GraphType2MenuClick() {
  graphType2Menu_->setChecked(true);
  graphTypeBox_->setCurrentIndex(1);
  ChangeGraphType();
}

void TMainForm::HelpHelpMenuClick() {
  OpenDocumentOrTell(program_.services.shell, program_.services.boxes,
                     program_.folders.programDir / kManual);
}

void TMainForm::SpeedButton17Click() {
  HelpHelpMenuClick();
}

void TMainForm::HelpAboutMenuClick() {
  TAboutBox box(program_.verInfo, program_.services.shell, program_.folders.userDir, this,
                program_.folders.programDir / kManual, &program_.services.boxes);
  box.exec();
}

}  // namespace orv
