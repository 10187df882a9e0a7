// On an X server with a window manager: the tool windows (the cursor, the measurement window,
// its live view) stay above the main window when it is clicked, and a dialog or message box
// opened from one of them opens above it and every other window of the program.

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <vector>

#include "analysis/tmovecursor.h"
#include "ecusim/parameters.h"
#include "measure/sim_list.h"
#include "measure/tblockdataform.h"
#include "measure/tviewdatform.h"
#include "ui/services_qt.h"
#include "x11_fixture.h"

namespace orv {
namespace {

namespace addr = sim::addr;
using test::StackedAbove;
using test::StackPlace;

class X11StackingTest : public test::X11Fixture {
 protected:
  void SetUp() override {
    X11Fixture::SetUp();
    if (IsSkipped()) return;
    test::WriteShippedList(program->folders, {addr::kEngineSpeed, addr::kCoolantTemp}, 0x5A17);
  }

  // Makes `window` the active window with a click on it, as the user would.
  void Activate(const QWidget* window, const std::vector<const QWidget*>& above) {
    ASSERT_TRUE(ClickOn(window, FreeSpot(window, above)));
    ASSERT_TRUE(Until([&] { return QApplication::activeWindow() == window; }))
        << window->objectName().toStdString() << " did not become active";
  }

  // Runs `open`, which shows a modal dialog and returns when it closes, and checks that the
  // dialog lies above every one of `below` once the window manager has taken it, and still does
  // after a click on the first of them (the window it was opened from): the window manager raises
  // a clicked window with its own dialogs only.
  void ExpectOpensAbove(const char* what, const std::vector<const QWidget*>& below,
                        const std::function<void()>& open) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
      QWidget* dialog = nullptr;
      const bool up = Until([&] {
        dialog = QApplication::activeModalWidget();
        const bool other = std::find(below.begin(), below.end(), dialog) == below.end();
        return dialog != nullptr && other && StackPlace(dialog) >= 0;
      });
      EXPECT_TRUE(up) << what << ": no dialog";
      if (!up) return;
      seen = true;
      EXPECT_TRUE(StackedAbove(dialog, below)) << what << " opens under a window of the program";
      // The user moves the dialog aside and clicks its opener.
      const QRect screen = dialog->screen()->availableGeometry();
      const QPoint aside = screen.bottomRight() - QPoint(dialog->frameGeometry().width() + 10,
                                                         dialog->frameGeometry().height() + 10);
      dialog->move(aside);
      EXPECT_TRUE(Until([&] { return dialog->frameGeometry().topLeft() == aside; }));
      if (ClickOn(below.front(), FreeSpot(below.front(), {dialog})))
        EXPECT_TRUE(Until([&] { return StackedAbove(dialog, below); }))
            << what << " falls under a window of the program when its opener is clicked";
      else
        ADD_FAILURE() << what << ": the click on its opener did not arrive";
      if (auto* d = qobject_cast<QDialog*>(dialog)) d->reject();
    });
    open();
    EXPECT_TRUE(seen) << what;
  }

  QtMessageBoxes desktopBoxes;
  QtDialogs desktopDialogs;
};

TEST_F(X11StackingTest, TheCursorWindowStaysAboveTheMainWindowAndBelowItsDialogs) {
  auto main = MainFormWithRecording(400);
  main->CursorClickMenu();
  const QWidget* cursor = main->CursorWindow();
  ASSERT_NE(cursor, nullptr);
  ASSERT_TRUE(Managed({main.get(), cursor}));

  ASSERT_TRUE(ClickOn(main.get(), FreeSpot(main.get(), {cursor})));
  EXPECT_TRUE(StackedAbove(cursor, {main.get()}));

  Activate(cursor, {});
  ExpectOpensAbove("a message box from the cursor window", {cursor, main.get()},
                   [&] { desktopBoxes.Show("A check", "Cursor", MsgStyle::Error); });
  ExpectOpensAbove("the time selection", {cursor, main.get()}, [&] { main->TimeSetClick(); });
}

TEST_F(X11StackingTest, TheMeasurementWindowAndItsLiveViewStayAboveTheMainWindowAndBelowDialogs) {
  auto main = ShownMainForm();
  ASSERT_TRUE(Managed({main.get()}));
  bool ran = false;
  QTimer::singleShot(0, [&] {
    auto* form = main->findChild<TBlockDataForm*>();
    ASSERT_NE(form, nullptr);
    const QWidget* view = form->LiveView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Managed({form, view}));
    ran = true;
    // A live view at the first start's spot opens beside the measurement window.
    EXPECT_FALSE(view->frameGeometry().intersects(form->frameGeometry()))
        << "the live view covers the measurement window";

    ASSERT_TRUE(ClickOn(main.get(), FreeSpot(main.get(), {form, view})));
    EXPECT_TRUE(StackedAbove(form, {main.get()}));
    EXPECT_TRUE(StackedAbove(view, {main.get()}));

    Activate(form, {view});
    ExpectOpensAbove("the save dialog from the measurement window", {form, view, main.get()}, [&] {
      desktopDialogs.SaveFileName("Save as", {{"Data log", "*.dat"}}, "run.dat");
    });
    Activate(view, {});
    ExpectOpensAbove("a message box from the live view", {view, form, main.get()}, [&] {
      desktopBoxes.Show("A check", "Live view", MsgStyle::ErrorSystemModal);
    });
    form->reject();
  });
  main->BlockDataClick();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace orv
