#include "manual/stage.h"

// The stage for the manual's pictures: the quick clock, the quiet services, and the program with
// the simulated ECU.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>

#include "common/folders.h"
#include "common/settings.h"
#include "ecusim/simportdriver.h"
#include "link/serialports.h"

namespace orv::manual {

namespace {
// How long a window other than the expected one may stay up in WithModal.
constexpr qint64 kStuckMs = 30000;

std::uint64_t SteadyMs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// What the technician of the pictures has chosen: the port search at start, eight channels at
// 20 ms, the live view with its graph.
Settings StageSettings() {
  Settings s = DefaultSettings();
  s.portSelection = 1;
  s.sampleRateIndex = 1;
  s.channelCount = 8;
  s.liveViewGraphOn = true;
  s.gridToggle = true;
  s.colorToggle = true;
  s.graphMode = 1;
  return s;
}
// The laptop of the pictures: a serial port of its own (COM1) and a USB adapter, which is given
// COM2 when first seen; the ECU hangs on the adapter.
class StagePorts final : public SerialPortList {
 public:
  std::vector<SerialPortEntry> Present() override {
    return {{"/dev/ttyS0", "", "", SerialPortKind::BuiltIn},
            {"/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZP3Q-if00-port0",
             "FT232R USB UART", SerialPortKind::Adapter}};
  }
};
}  // namespace

QuickClock::QuickClock() : start_(SteadyMs()) {}

std::uint64_t QuickClock::TickMs() const {
  return 100000 + (SteadyMs() - start_) + skipped_;
}

LocalDateTime QuickClock::Now() const {
  LocalDateTime t;
  t.year = 2026;
  t.month = 3;
  t.day = 12;
  t.hour = 9;
  t.minute = 30;
  return t;
}

void QuietBoxes::Show(std::string_view body, std::string_view caption, MsgStyle) {
  shown.push_back(std::string(caption) + ": " + std::string(body));
}

bool QuietBoxes::Ask(std::string_view body, std::string_view caption) {
  Show(body, caption, MsgStyle::Warning);
  return false;
}

std::optional<std::filesystem::path> QuietDialogs::OpenFileName(std::string_view,
                                                                const std::vector<FileFilter>&,
                                                                const std::filesystem::path&) {
  auto answer = nextOpen;
  nextOpen.reset();
  return answer;
}

Stage::Stage(const std::filesystem::path& programDir, const std::filesystem::path& userDir) {
  StartEnvironment env;
  env.workingDir = programDir;
  env.appData = userDir.string();
  env.appDataSet = true;
  program_ = std::make_unique<Program>(Services{boxes_, dialogs_, shell_, clock_}, env,
                                       programDir / "vna-orv");
  // The ECU hangs on COM2; COM1 is a port with nothing on it.
  program_->makePort = [this](Program&) -> std::unique_ptr<PortDriver> {
    auto port = std::make_unique<sim::SimulatedPortDriver>(clock_, ecu_, 2);
    port->SetExistingPorts({1, 2, 3});
    return port;
  };
  program_->comPorts.SetList(std::make_unique<StagePorts>());
  const AppFolders folders = ResolveFolders(programDir, env.appData.c_str(), nullptr, nullptr);
  EnsureUserFolders(folders);
  SaveStoreFile(folders.storePath, StageSettings(), boxes_);
  mainForm_ = std::make_unique<TMainForm>(*program_);
}

Stage::~Stage() {
  if (mainForm_) mainForm_->close();
  mainForm_.reset();
  // The port talks to the ECU model, which goes first.
  program_->exchange.SetPort(nullptr);
  program_->port.reset();
}

void Stage::Start() {
  mainForm_->show();
  Settle(200);
}

void Settle(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
}

QImage Picture(QWidget& window) {
  window.repaint();
  return window.grab().toImage();
}

bool WithModal(const std::function<void()>& open, const char* name, int settleMs,
               const std::function<void(QDialog&)>& onUp) {
  bool found = false;
  bool seen = false;
  QElapsedTimer since;
  QElapsedTimer running;
  running.start();
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // A window that is not the one expected and does not go away would hold the build
    // forever: it is closed, and the picture counts as not taken.
    if (dialog != nullptr && dialog->objectName() != QLatin1String(name) &&
        running.elapsed() > kStuckMs) {
      dialog->reject();
      return;
    }
    if (dialog == nullptr || dialog->objectName() != QLatin1String(name)) return;
    if (!seen) {
      seen = true;
      since.start();
      return;
    }
    if (since.elapsed() < settleMs) return;
    poll.stop();
    found = true;
    onUp(*dialog);
    if (dialog->isVisible()) dialog->reject();
  });
  poll.start();
  open();
  poll.stop();
  return found;
}

}  // namespace orv::manual
