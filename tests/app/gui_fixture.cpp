/*
 * Builds the program under test on recording message boxes, scripted dialogs, a recording shell
 * and a fake clock, with its per-user and working folders in temporary folders. Tests then take a
 * shown main window from it, optionally with a generated two-channel recording loaded through the
 * open command. Files go into the work folder, and the event loop can be pumped until a condition
 * holds.
 */
#include "gui_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <fstream>

#include "app/tmainform.h"
#include "measure/datalog_fixture.h"

namespace orv::test {

ProgramFixture::ProgramFixture() {
  StartEnvironment env;
  env.workingDir = workDir.path();
  env.appData = appData.path().string();
  // This marks appData as given, so the program's per-user folder lands under the temporary
  // folder.
  env.appDataSet = true;
  program = std::make_unique<Program>(Services{boxes, dialogs, shell, clock}, env,
                                      workDir.path() / "vna-orv");
}

std::unique_ptr<TMainForm> ProgramFixture::MainFormWithRecording(int samples) {
  auto form = ShownMainForm();
  DatFixture f;
  f.sampleCount = samples;
  // Each sample is 50 ms apart, so 400 samples give a duration of 20000 ms.
  f.durationMs = samples * 50;
  f.samples.clear();
  for (int i = 0; i < f.sampleCount; ++i) {
    // Each sample holds two interleaved values: channel one gets 2*i, and channel two gets i % 70,
    // which returns to 0 after 69.
    f.samples.push_back(static_cast<std::uint16_t>(2 * i));
    f.samples.push_back(static_cast<std::uint16_t>(i % 70));
  }
  f.graphSet.Select = {1, 1};
  f.graphSet.Axis = {1, 0};
  // The scripted open dialog answers with this file, so the menu command loads it without user
  // input.
  dialogs.openAnswers = {WriteWorkFile("run.dat", f.Build())};
  form->FileOpenMenuClick();
  EXPECT_TRUE(form->DataLoaded());
  return form;
}

std::filesystem::path ProgramFixture::WriteWorkFile(const std::string& name,
                                                    const std::vector<std::uint8_t>& bytes) const {
  const std::filesystem::path p = workDir.path() / name;
  // The default open mode truncates, so a file already there under this name is replaced by
  // exactly these bytes.
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return p;
}

std::unique_ptr<TMainForm> ProgramFixture::ShownMainForm() {
  auto form = std::make_unique<TMainForm>(*program);
  form->show();
  form->resize(1000, 700);
  return form;
}

// The condition is checked before any waiting, so one that already holds returns true at once.
// Otherwise each round processes events for up to 10 ms and sleeps 5 ms, and false comes back once
// more than timeoutMs have passed.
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
