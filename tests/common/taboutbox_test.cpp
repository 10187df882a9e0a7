/*
 * Checks TAboutBox, which is built from the program's version info, a shell object and the
 * per-user folder, plus an optional parent and manual path. ProgramFixture provides the program, a
 * shell that records the paths it was asked to explore or open, and temporary appData and work
 * folders. Widgets are found by their object names. Buttons are driven by click(), and keys by
 * events sent while the dialog's own event loop runs.
 */
#include "common/taboutbox.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "app/gui_fixture.h"

namespace orv {
namespace {

using test::Find;

class AboutBoxTest : public test::ProgramFixture {};

TEST_F(AboutBoxTest, ShowsProductVersionAndOwner) {
  TAboutBox box(program->verInfo, shell, program->folders.userDir);
  EXPECT_EQ(box.windowTitle(), "About");
  EXPECT_EQ(Find<QLabel>(&box, "ProductName")->text(), "Quillvane (ORV)");
  // The program file of this test has no version record: "Version" and a blank.
  EXPECT_EQ(Find<QLabel>(&box, "Version")->text(), "Version ");
  EXPECT_EQ(Find<QLabel>(&box, "Copyright")->text(),
            "Copyright (C) HalvoDadidu. All rights reserved.");
  EXPECT_EQ(Find<QPushButton>(&box, "Button1")->text(), "Show User Folder");
  EXPECT_EQ(Find<QPushButton>(&box, "OKButton")->text(), "OK");
}

TEST_F(AboutBoxTest, ShowUserFolderExploresThePerUserFolder) {
  // The user folder is changed before the box is built, so the button must explore the path the
  // box was given.
  program->folders.userDir = appData.path() / "HalvoDadidu" / "ORV";
  TAboutBox box(program->verInfo, shell, program->folders.userDir);
  Find<QPushButton>(&box, "Button1")->click();
  ASSERT_EQ(shell.explored.size(), 1u);
  EXPECT_EQ(shell.explored[0], program->folders.userDir);
}

TEST_F(AboutBoxTest, ManualButtonOnlyWhenTheBoxKnowsTheManual) {
  TAboutBox without(program->verInfo, shell, program->folders.userDir);
  EXPECT_EQ(without.findChild<QPushButton*>("ManualButton"), nullptr);

  const std::filesystem::path manual = workDir.path() / "Z9917305.pdf";
  // The manual path is passed after a null parent; with it the box gains a button that opens the
  // file rather than exploring a folder.
  TAboutBox box(program->verInfo, shell, program->folders.userDir, nullptr, manual);
  auto* button = Find<QPushButton>(&box, "ManualButton");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "User Manual");
  button->click();
  ASSERT_EQ(shell.opened.size(), 1u);
  EXPECT_EQ(shell.opened[0], manual);
  EXPECT_TRUE(shell.explored.empty());
}

TEST_F(AboutBoxTest, EnterAndEscCloseTheBox) {
  for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
    TAboutBox box(program->verInfo, shell, program->folders.userDir);
    // A zero delay fires once exec() is running; the key goes to the focused widget, as a real
    // press would.
    QTimer::singleShot(0, &box, [&box, key] {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QCoreApplication::sendEvent(box.focusWidget() ? box.focusWidget() : &box, &press);
    });
    // If the key does not close the box, this ends exec() after two seconds with 42 instead of
    // leaving the test waiting.
    QTimer::singleShot(2000, &box, [&box] { box.done(42); });  // a guard, not the answer
    const int result = box.exec();
    EXPECT_NE(result, 42) << key;
  }
}

}  // namespace
}  // namespace orv
