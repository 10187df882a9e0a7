// The main window opens each ECU window modally from its command.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "app/tmainform.h"
#include "ecu_fixture.h"

namespace orv {
namespace {

class MainFormEcuTest : public test::EcuFixture {};

TEST_F(MainFormEcuTest, EachCommandOpensItsWindow) {
  TMainForm form(*program);
  struct Case {
    const char* action;
    const char* window;
  };
  const Case cases[] = {{"BlockInformMenu", "InformForm"},
                        {"BlockErrorMenu", "ErrorForm"},
                        {"BlockSetInstrMenu", "SetInstrForm"},
                        {"BlockSetEngineMenu", "EngineSetupForm"},
                        {"BlockShowLoadProfile3D", "LoadProfile3DForm"}};
  for (const auto& c : cases) {
    QString opened;
    // Closes the modal window as soon as it runs, remembering which one it was.
    QTimer::singleShot(0, [&opened] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        opened = dialog->objectName();
        dialog->reject();
      }
    });
    form.findChild<QAction*>(c.action)->trigger();
    EXPECT_EQ(opened, c.window) << c.action;
  }
}

}  // namespace
}  // namespace orv
