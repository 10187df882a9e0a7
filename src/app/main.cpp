// The program's entry: splash, main window, message loop.

#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "app/program.h"
#include "app/tmainform.h"
#include "common/tsplashform.h"
#include "link/comdevice.h"
#include "ui/commportdriver_qt.h"
#include "ui/services_qt.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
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

    // COMn is the per-user folder's ports/comN link when there is one, else the n-th serial
    // port of the machine; the folder is known once the main window has read it.
    program.makePort = [](orv::Program& p) -> std::unique_ptr<orv::PortDriver> {
      return std::make_unique<orv::TCommPortDriver>(
          [&p](int port) { return orv::ComDevicePath(p.folders.userDir, port); });
    };

    orv::TMainForm mainForm(program);
    splash.close();
    mainForm.showMaximized();
    return QApplication::exec();
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, "VNA-ORV", QString::fromUtf8(e.what()));
    return 1;
  }
}
