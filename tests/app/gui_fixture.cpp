#include "gui_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "app/tmainform.h"

namespace orv::test {

ProgramFixture::ProgramFixture() {
  StartEnvironment env;
  env.workingDir = workDir.path();
  env.appData = appData.path().string();
  env.appDataSet = true;
  program = std::make_unique<Program>(Services{boxes, dialogs, shell, clock}, env,
                                      workDir.path() / "vna-orv");
}

std::unique_ptr<TMainForm> ProgramFixture::ShownMainForm() {
  auto form = std::make_unique<TMainForm>(*program);
  form->show();
  form->resize(1000, 700);
  return form;
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  return true;
}

}  // namespace orv::test
