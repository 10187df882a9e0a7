/*
 * Drives the real main window against the fixture's program and its recording message boxes, shell
 * and dialog service. The tests check the tool bar and menus control by control, the ECU switch,
 * and the settings store written at start and on close. They also cover the small-window warning,
 * the centred start picture, and how help and printer setup reach their services. Each test builds
 * a fresh form through Open, so its state comes only from the fixture's folders, settings and
 * recorders.
 */
#include "app/tmainform.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <fstream>
#include <functional>

#include "common/settings.h"
#include "gui_fixture.h"
#include "recorders.h"

namespace orv {
namespace {

using test::Find;

class MainFormTest : public test::ProgramFixture {
 protected:
  // The form takes the fixture's program by reference, so it must be destroyed before the fixture;
  // the unique_ptr in each test ensures that.
  std::unique_ptr<TMainForm> Open() { return std::make_unique<TMainForm>(*program); }

  // Reads the enabled state from whichever kind of object has this name. A submenu is read through
  // the action that shows it in its parent. The QMenu check must come before QWidget, because a
  // menu is also a widget. A name matching nothing records a failure and reports disabled.
  static bool Enabled(TMainForm& form, const char* name) {
    QObject* obj = form.findChild<QObject*>(name);
    if (auto* a = qobject_cast<QAction*>(obj)) return a->isEnabled();
    if (auto* m = qobject_cast<QMenu*>(obj)) return m->menuAction()->isEnabled();
    if (auto* w = qobject_cast<QWidget*>(obj)) return w->isEnabled();
    ADD_FAILURE() << "no control " << name;
    return false;
  }
};

TEST_F(MainFormTest, ToolBarHoldsEveryButtonInOrderWithFaceAndHint) {
  auto form = Open();
  struct Button {
    const char* name;
    const char* face;
    const char* hint;
    bool enabled;
    bool latching;
  };
  // Entries are in bar order, and latching means checkable. A null face marks a widget that is not
  // a tool button, whose text is never compared.
  const Button expected[] = {
      {"SpeedButton1", "", "File open", true, false},
      {"SpeedButton2", "", "Print", true, false},
      {"SpeedButton3", "", "Printer setup", true, false},
      {"SpeedButton4", "", "Page setup", true, false},
      {"SpeedButton14", "", "", false, false},
      {"SpeedButton10", "F2", "Data receive", true, false},
      {"SpeedButton9", "F3", "ECU information", true, false},
      {"SpeedButton11", "F4", "ECU errors", true, false},
      {"SpeedButton15", "F5", "Set Instruments", true, false},
      {"SpeedButton12", "F6", "ECU data input setup", true, false},
      {"SpeedButton16", "", "", false, false},
      {"SpeedButton5", "F7", "Graphic setup", false, false},
      {"SpeedButton6", "F8", "Time selection", false, false},
      {"SpeedButton19", "", "", false, false},
      {"SpeedButton13", "F9", "", false, true},
      {"SpeedButton7", "", "Grid", false, true},
      {"CursorButton", "F10", "Cursor", false, true},
      {"SpeedButton18", "", "Preview", false, false},
      {"GraphTypeBox", nullptr, "View graphic mode", false, false},
      {"SpeedButton17", "F1", "Help", true, false},
      {"SpeedButton8", "", "Exit", true, false},
      {"PeaksProgressHolder", nullptr, "", true, false},  // the bar shows while peaks are built
  };
  auto* bar = Find<QToolBar>(form.get(), "ToolBar1");
  ASSERT_NE(bar, nullptr);
  QList<QWidget*> widgets;
  // Only actions that carry a widget are collected, so the list matches the expected widgets one
  // to one.
  for (QAction* a : bar->actions())
    if (QWidget* w = bar->widgetForAction(a)) widgets << w;
  // The count is asserted first, so the indexed loop below cannot run past either list.
  ASSERT_EQ(widgets.size(), static_cast<qsizetype>(std::size(expected)));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Button& e = expected[i];
    QWidget* w = widgets[static_cast<qsizetype>(i)];
    EXPECT_EQ(w->objectName(), e.name) << i;
    EXPECT_EQ(w->toolTip(), e.hint) << e.name;
    EXPECT_EQ(w->isEnabled(), e.enabled) << e.name;
    // Face text and latching are compared for tool buttons only. The combo box and the progress
    // holder are checked by name, hint and state.
    if (auto* b = qobject_cast<QToolButton*>(w)) {
      EXPECT_EQ(b->text(), e.face) << e.name;
      EXPECT_EQ(b->isCheckable(), e.latching) << e.name;
    }
  }
  auto* box = Find<QComboBox>(form.get(), "GraphTypeBox");
  ASSERT_EQ(box->count(), 2);
  EXPECT_EQ(box->itemText(0), "Extended mode");
  EXPECT_EQ(box->itemText(1), "On screen width");
}

TEST_F(MainFormTest, MenuHoldsEveryItemWithCaptionShortcutAndState) {
  auto form = Open();
  struct Item {
    const char* name;  // "-" for a separator
    const char* caption;
    const char* shortcut;
    bool enabled;
  };
  // Captions keep their trailing spaces and "&" marks as expected text. Shortcuts are compared as
  // key sequence text such as "Ctrl+O", and an empty string means no shortcut.
  const std::vector<std::pair<const char*, std::vector<Item>>> menus = {
      {"FileMenu",
       {{"FileOpenMenu", "&Open... ", "Ctrl+O", true},
        {"FileRenameMenu", "&Rename", "", false},
        {"-", "", "", true},
        {"FileTxtMakeMenu", "Create *.txt file", "", false},
        {"FileParamMenu", "P&age setup ", "", true},
        {"-", "", "", true},
        {"FilePrintMenu", "&Print... ", "Ctrl+P", true},
        {"FilePrSetMenu", "Print &setup ", "", true},
        {"-", "", "", true},
        {"ExitMenu", "E&xit ", "Alt+X", true}}},
      {"BlockMenu",
       {{"BlockDataMenu", "&Measurement ", "F2", true},
        {"BlockInformMenu", "&Data Information ", "F3", true},
        {"BlockErrorMenu", "&Errors ", "F4", true},
        {"BlockSetInstrMenu", "Set Instruments", "F5", true},
        {"-", "", "", true},
        {"BlockSetInputMenu", "Re&ceive Setup ", "F6", true},
        {"BlockReportMenu", "Re&port", "", true},
        {"-", "", "", true},
        {"BlockSetEngineMenu", "Engine Setup", "", true},
        {"BlockShowLoadProfile3D", "3D Loadprofile", "", true}}},
      {"GraphMenu",
       {{"GraphSetMenu", "&Setup ", "F7", false},
        {"GraphSetTimeMenu", "&Time selection ", "F8", false},
        {"GraphSetkaMenu", "&Grid ", "", false},
        {"GraphColorMenu", "&Color", "F9", false},
        {"GraphPeaksMenu", "Pea&ks", "", true},
        {"GraphCursorMenu", "&Cursor ", "F10", false},
        {"GraphPreviewMenu", "&Preview ", "", false},
        {"GraphTypeSelectMenu", "&Mapping a graphic", "", false}}},
      {"HelpMenu",
       {{"HelpHelpMenu", "H&elp", "F1", true}, {"HelpAboutMenu", "&About...", "", true}}},
  };
  const QList<QAction*> top = form->menuBar()->actions();
  ASSERT_EQ(top.size(), 4);
  // The order of the titles follows the order of the menus listed above.
  const char* titles[] = {"&File ", "&ECU ", "&Graphic ", "&Help"};
  for (std::size_t m = 0; m < menus.size(); ++m) {
    QMenu* menu = top[static_cast<qsizetype>(m)]->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), menus[m].first);
    EXPECT_EQ(menu->title(), titles[m]);
    const QList<QAction*> actions = menu->actions();
    const auto& items = menus[m].second;
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(items.size())) << menus[m].first;
    for (std::size_t i = 0; i < items.size(); ++i) {
      QAction* a = actions[static_cast<qsizetype>(i)];
      const Item& e = items[i];
      if (std::string_view(e.name) == "-") {
        EXPECT_TRUE(a->isSeparator()) << menus[m].first << " " << i;
        continue;
      }
      // An item that opens a submenu is named by that submenu, not by its action, so
      // "GraphTypeSelectMenu" is matched through the menu's object name.
      const QString name = a->menu() ? a->menu()->objectName() : a->objectName();
      EXPECT_EQ(name, e.name);
      EXPECT_EQ(a->text(), e.caption) << e.name;
      EXPECT_EQ(a->shortcut().toString(), e.shortcut) << e.name;
      EXPECT_EQ(a->isEnabled(), e.enabled) << e.name;
    }
  }
  // The two graph type items sit inside that submenu, so they are found by name anywhere in the
  // form. Type 1 starts checked, yet both start disabled.
  auto* type1 = Find<QAction>(form.get(), "GraphType1Menu");
  auto* type2 = Find<QAction>(form.get(), "GraphType2Menu");
  EXPECT_EQ(type1->text(), "Extended mode");
  EXPECT_EQ(type2->text(), "On screen width");
  EXPECT_TRUE(type1->isChecked());
  EXPECT_FALSE(type2->isChecked());
  EXPECT_FALSE(type1->isEnabled());
  EXPECT_FALSE(type2->isEnabled());
}

TEST_F(MainFormTest, EcuSwitchChangesExactlyTheNineEcuCommands) {
  auto form = Open();
  // These nine follow the ECU switch. The others include the receive and engine setup controls and
  // ordinary file, help and exit commands, all of which must stay enabled while the switch is off.
  const char* nine[] = {"BlockInformMenu",   "BlockDataMenu",   "BlockErrorMenu",
                        "BlockSetInstrMenu", "BlockReportMenu", "SpeedButton9",
                        "SpeedButton10",     "SpeedButton11",   "SpeedButton15"};
  const char* others[] = {"BlockSetInputMenu",      "SpeedButton12", "BlockSetEngineMenu",
                          "BlockShowLoadProfile3D", "FileOpenMenu",  "SpeedButton1",
                          "HelpHelpMenu",           "SpeedButton8",  "FilePrintMenu"};
  form->MenuKeysOnOff(false);
  for (const char* n : nine)
    EXPECT_FALSE(Enabled(*form, n)) << n;
  for (const char* n : others)
    EXPECT_TRUE(Enabled(*form, n)) << n;
  // Only the nine are checked again after switching on, since the others never changed.
  form->MenuKeysOnOff(true);
  for (const char* n : nine)
    EXPECT_TRUE(Enabled(*form, n)) << n;
}

TEST_F(MainFormTest, FirstStartCreatesTheStoreAndClosingWritesIt) {
  auto form = Open();
  EXPECT_EQ(form->windowTitle(), "VNA-ORV");
  // With no store in place, opening the form writes a fresh 79-byte store and creates the LST
  // folder, without showing any message.
  ASSERT_TRUE(std::filesystem::exists(StorePath()));
  EXPECT_EQ(std::filesystem::file_size(StorePath()), 79u);
  EXPECT_TRUE(std::filesystem::is_directory(UserDir() / "LST"));
  EXPECT_TRUE(boxes.boxes.empty());

  // The values are changed on the program after start, so reading the store back proves that close
  // writes the current settings, including the space in the file name.
  program->settings.units = 1;
  program->settings.lastFileName = "engine 12.dat";
  form->close();
  Settings back{};
  ASSERT_TRUE(ReadStoreFile(StorePath(), back, boxes));
  EXPECT_EQ(back.units, 1);
  EXPECT_EQ(back.lastFileName, "engine 12.dat");
}

TEST_F(MainFormTest, UnwritableUserFolderShowsTheStoreMessageAndStartsAnyway) {
  // With a file placed at appData/HalvoDadidu, exactly one message with this body and caption is
  // shown. The defaults are kept, and the form still enables its commands.
  std::ofstream(appData.path() / "HalvoDadidu") << "in the way";
  auto form = Open();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].body, "Fails to write to file `store`.");
  EXPECT_EQ(boxes.boxes[0].caption, "Data record error.");
  EXPECT_EQ(program->settings, DefaultSettings());
  EXPECT_TRUE(Enabled(*form, "FileOpenMenu"));
}

TEST_F(MainFormTest, StoredTogglesSetTheButtonsButNotTheCheckMarks) {
  std::filesystem::create_directories(UserDir());
  Settings s = DefaultSettings();
  s.gridToggle = true;
  s.colorToggle = true;
  s.graphMode = 1;
  // A separate recorder is used, so saving the store ahead of time leaves the fixture's message
  // list untouched.
  RecordingMessageBoxes quiet;
  ASSERT_TRUE(SaveStoreFile(StorePath(), s, quiet));

  auto form = Open();
  auto* grid = Find<QToolButton>(form.get(), "SpeedButton7");
  auto* gridMenu = Find<QAction>(form.get(), "GraphSetkaMenu");
  // At start the stored toggles check the tool buttons and select combo box index 1, but the
  // matching menu check marks stay clear.
  EXPECT_TRUE(grid->isChecked());
  EXPECT_FALSE(gridMenu->isChecked());
  EXPECT_TRUE(Find<QToolButton>(form.get(), "SpeedButton13")->isChecked());
  EXPECT_FALSE(Find<QAction>(form.get(), "GraphColorMenu")->isChecked());
  EXPECT_EQ(Find<QComboBox>(form.get(), "GraphTypeBox")->currentIndex(), 1);

  // The first click turns the grid off and clears both controls. The second turns it on and checks
  // both, so after SetkaClick the button and the menu item agree.
  form->SetkaClick();
  EXPECT_FALSE(program->settings.gridToggle);
  EXPECT_FALSE(grid->isChecked());
  EXPECT_FALSE(gridMenu->isChecked());
  form->SetkaClick();
  EXPECT_TRUE(grid->isChecked());
  EXPECT_TRUE(gridMenu->isChecked());
}

TEST_F(MainFormTest, SmallWindowShowsTheWarningInsteadOfTheGraph) {
  auto form = Open();
  form->show();
  auto* warning = Find<QLabel>(form.get(), "WarningLabel");
  auto* image = Find<QWidget>(form.get(), "Image1");
  EXPECT_EQ(warning->text(), "Window size too small!");

  // The rule measures the outer size, frame included.
  const int frameWidth = form->frameGeometry().width() - form->width();
  const int frameHeight = form->frameGeometry().height() - form->height();
  // An inner height of 600 is well above the limit, so the width alone makes the window too small.
  form->resize(639 - frameWidth, 600);
  EXPECT_TRUE(form->TooSmall());
  EXPECT_TRUE(warning->isVisible());
  EXPECT_FALSE(image->isVisible());

  form->resize(640 - frameWidth, 480 - frameHeight);
  EXPECT_FALSE(form->TooSmall());
  EXPECT_FALSE(warning->isVisible());
  EXPECT_TRUE(image->isVisible());
}

TEST_F(MainFormTest, StartPictureIsCentredInTheWorkArea) {
  auto form = Open();
  form->show();
  form->resize(1000, 700);
  auto* box = Find<QWidget>(form.get(), "ScrollBox1");
  auto* picture = Find<QLabel>(form.get(), "Image2");
  EXPECT_TRUE(picture->isVisible());
  const QSize view = box->size();
  // Equal margins mean twice the offset plus the picture size equals the view size. The tolerance
  // of one allows for an odd leftover pixel.
  EXPECT_NEAR(picture->x() * 2 + picture->width(), view.width(), 1);
  EXPECT_NEAR(picture->y() * 2 + picture->height(), view.height(), 1);
  // Image1 has no child widget, so no graph has been placed in it at start.
  EXPECT_EQ(Find<QWidget>(form.get(), "Image1")->findChild<QWidget*>(), nullptr);
}

TEST_F(MainFormTest, HelpAndTheAboutBoxOpenTheManualInTheProgramFolder) {
  auto form = Open();
  const std::function<void()> ways[] = {
      [&] { Find<QAction>(form.get(), "HelpHelpMenu")->trigger(); },
      [&] { Find<QToolButton>(form.get(), "SpeedButton17")->click(); },
      [&] {
        // The about box's manual button, pressed once the box runs.
        QTimer::singleShot(0, [] {
          QWidget* box = QApplication::activeModalWidget();
          ASSERT_NE(box, nullptr);
          Find<QPushButton>(box, "ManualButton")->click();
          static_cast<QDialog*>(box)->accept();
        });
        Find<QAction>(form.get(), "HelpAboutMenu")->trigger();
      },
  };
  // The manual is looked for in the fixture's work folder.
  const std::filesystem::path manual = workDir.path() / "Z9917305.pdf";
  // Each way, with each answer of the desktop: a manual nothing opened is told with its path.
  for (const OpenResult answer :
       {OpenResult::Opened, OpenResult::NoOpener, OpenResult::NoApplication}) {
    shell.openAnswer = answer;
    for (std::size_t i = 0; i < std::size(ways); ++i) {
      // The recorders are cleared before each way, so the counts below refer to that way alone.
      shell.opened.clear();
      boxes.boxes.clear();
      ways[i]();
      ASSERT_EQ(shell.opened.size(), 1u) << i;
      EXPECT_EQ(shell.opened[0], manual) << i;
      if (answer == OpenResult::Opened) {
        EXPECT_TRUE(boxes.boxes.empty()) << i;
        continue;
      }
      ASSERT_EQ(boxes.boxes.size(), 1u) << i;
      EXPECT_EQ(boxes.boxes[0].body, "No program on this computer opens the file \"" +
                                         std::filesystem::absolute(manual).string() +
                                         "\". Open it with a program of your choice.")
          << i;
      EXPECT_EQ(boxes.boxes[0].caption, "Program error.") << i;
    }
  }
  // The shell is left answering Opened again once the loop is done.
  shell.openAnswer = OpenResult::Opened;
}

TEST_F(MainFormTest, PrinterSetupGoesThroughTheDialogService) {
  auto form = Open();
  Find<QAction>(form.get(), "FilePrSetMenu")->trigger();
  Find<QToolButton>(form.get(), "SpeedButton3")->click();
  // The menu item and the tool button each reach the dialog service once, giving two calls.
  EXPECT_EQ(dialogs.printerSetupCalls, 2);
}

}  // namespace
}  // namespace orv
