#pragma once
// The program's windows on an X server with a window manager: the main window with a recording
// open, the simulated ECU on COM1, and ways to wait for what the window manager does.

#include <QAbstractNativeEventFilter>
#include <QPoint>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/tmainform.h"
#include "ecu/ecu_fixture.h"
#include "step_until.h"
#include "x11_desktop.h"

namespace orv::test {

class X11Fixture : public EcuFixture {
 protected:
  void SetUp() override;

  // Runs the event loop until `done` holds; false after the step limit.
  static bool Until(const std::function<bool()>& done);
  // Until the window manager has taken every one of the windows into its stacking order.
  static bool Managed(const std::vector<const QWidget*>& windows);

  // A point of `window`'s inside that none of `others` (but itself) covers, bottom rows first (the
  // main window's menu and tool bar stay untouched).
  static QPoint FreeSpot(const QWidget* window, const std::vector<const QWidget*>& others);
  // Clicks there on the X server and waits until the window itself got the button's release:
  // the window manager has then done what a click does (focus, raise).
  static bool ClickOn(const QWidget* window, QPoint global);
};

}  // namespace orv::test
