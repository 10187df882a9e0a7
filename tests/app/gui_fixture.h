#pragma once
// A program on recording services and a fake clock, with its per-user folder in a fresh
// temporary folder: what a window test starts from.

#include <gtest/gtest.h>

#include <QObject>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "recorders.h"
#include "temp_dir.h"

namespace orv {
class TMainForm;
}

namespace orv::test {

class ProgramFixture : public ::testing::Test {
 protected:
  ProgramFixture();

  std::filesystem::path UserDir() const { return appData.path() / "HalvoDadidu" / "ORV"; }
  std::filesystem::path StorePath() const { return UserDir() / "store"; }
  // The main window on this program, shown at 1000 x 700.
  std::unique_ptr<TMainForm> ShownMainForm();
  // The main window with a recording of `samples` samples, 50 ms apart, of two channels drawn on
  // their own axes: engine speed i / 2 at sample i, and a channel that counts 0..69 over and over.
  std::unique_ptr<TMainForm> MainFormWithRecording(int samples);
  // A file of these bytes in the work folder.
  std::filesystem::path WriteWorkFile(const std::string& name,
                                      const std::vector<std::uint8_t>& bytes) const;

  TempDir appData;
  TempDir workDir;
  RecordingMessageBoxes boxes;
  ScriptedDialogs dialogs;
  RecordingShell shell;
  FakeClock clock;
  std::unique_ptr<Program> program;
};

// Runs the event loop until `done` holds or `timeoutMs` passed; whether it holds.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs);

// The child of `parent` with this object name and type; fails the test when there is none.
template <typename T>
T* Find(QObject* parent, const char* name) {
  T* found = parent->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << "no control " << name;
  return found;
}

}  // namespace orv::test
