// The program's entry: splash, main window, message loop.

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/commandline.h"
#include "app/handover_qt.h"
#include "app/program.h"
#include "app/tmainform.h"
#include "common/tsplashform.h"
#include "link/comdevice.h"
#include "ui/commportdriver_qt.h"
#include "ui/serialportlist_qt.h"
#include "ui/services_qt.h"

namespace {

std::vector<std::string> Arguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    args.emplace_back(argv[i]);
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  // The version and the usage are printed before the toolkit starts, so no display is needed.
  const orv::CommandLine early = orv::ParseCommandLine(Arguments(argc, argv));
  if (early.action == orv::CommandLine::Action::Version) {
    std::printf("%s\n", orv::VersionText(orv::VerInfo("/proc/self/exe")).c_str());
    return 0;
  }
  if (early.action == orv::CommandLine::Action::Help) {
    std::fputs(orv::UsageText("vna-orv").c_str(), stdout);
    return 0;
  }

  auto refuse = [](const orv::CommandLine& line) {
    std::fprintf(stderr, "vna-orv: %s\n%s", line.problem.c_str(),
                 orv::UsageText("vna-orv").c_str());
    return 2;
  };
  if (early.action == orv::CommandLine::Action::Wrong && !early.maybeToolkitOption)
    return refuse(early);

  QApplication app(argc, argv);
  // The toolkit has taken its own options out now.
  const orv::CommandLine line = orv::ParseCommandLine(Arguments(argc, argv));
  if (line.action == orv::CommandLine::Action::Wrong) return refuse(line);

  // Before anything touches the port or the server's block: a program already running takes
  // this start's file and comes to the front, and this start ends. The path is made absolute
  // here, where the working folder is the one the user meant.
  std::filesystem::path file;
  if (!line.file.empty()) {
    std::error_code ec;
    file = std::filesystem::absolute(line.file, ec);
    if (ec) file = line.file;
  }
  orv::QtHandover handover;
  bool taking = false;
  if (const auto socket = orv::HandoverSocketPath(std::getenv("XDG_RUNTIME_DIR"), true)) {
    std::vector<std::string> files;
    if (!file.empty()) files.push_back(file.string());
    const orv::StartRole role = handover.Claim(*socket, files, std::chrono::seconds(10));
    if (role == orv::StartRole::NoAnswer)
      std::fprintf(stderr, "vna-orv: the program already running does not answer\n");
    if (role == orv::StartRole::Unsendable)
      std::fprintf(stderr,
                   "vna-orv: the program already running cannot take %s (not a UTF-8 name)\n",
                   file.c_str());
    orv::QtMessageBoxes boxes;
    if (const auto status = orv::LaterStartEnd(role, file.string(), boxes)) return *status;
    taking = role == orv::StartRole::First;
  }

  try {
    orv::TSplashForm splash;
    splash.show();
    splash.repaint();
    QApplication::processEvents();

    QApplication::setApplicationName("VNA-ORV");

    orv::QtMessageBoxes boxes;
    orv::QtDialogs dialogs;
    orv::QtShell shell;
    orv::SteadyClock clock;
    orv::Program program({boxes, dialogs, shell, clock}, orv::StartEnvironment::FromProcess(),
                         QCoreApplication::applicationFilePath().toStdString());
    if (taking) program.handovers = &handover;

    // COMn is the per-user folder's ports/comN link when there is one, else the n-th serial
    // port of the machine; the folder is known once the main window has read it.
    program.makePort = [](orv::Program& p) -> std::unique_ptr<orv::PortDriver> {
      return std::make_unique<orv::TCommPortDriver>(
          [&p](int port) { return orv::ComDevicePath(p.folders.userDir, port); });
    };

    program.comPorts.SetList(std::make_unique<orv::QtSerialPortList>());

    orv::TMainForm mainForm(program);
    // Adapters plugged in since the last run get their COM numbers before a port is opened.
    program.comPorts.Survey(program.folders.userDir);
    splash.close();
    mainForm.showMaximized();
    if (!file.empty()) {
      // Opened once the window is up, so that its messages have a window to stand on.
      QTimer::singleShot(0, &mainForm, [&mainForm, file] { mainForm.OpenDataFile(file); });
    }
    return QApplication::exec();
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, "VNA-ORV", QString::fromUtf8(e.what()));
    return 1;
  }
}
