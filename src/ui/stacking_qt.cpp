/*
 * Helpers for how tool windows and dialogs stack, and for the screen rectangles of windows.
 * StackWith marks a tool window as transient for its owner's top-level window, and it does this
 * only under the X11 platform. DialogParent picks a parent for dialogs, and the geometry helpers
 * convert Qt rectangles into ScreenRect.
 */
#include "ui/stacking_qt.h"

// Window flags and owners that keep tool windows and dialogs stacked right, and the screen
// rectangles of windows.

#include <xcb/xcb.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace orv {

Qt::WindowFlags ToolWindowFlags() {
  return Qt::Tool;
}

void StackWith(QWidget* tool, QWidget* owner) {
  if (owner == nullptr || QGuiApplication::platformName() != "xcb") return;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return;
  // winId() makes both windows native if they are not already, so the property has real X windows
  // to name.
  const auto ownerWindow = static_cast<xcb_window_t>(owner->window()->winId());
  xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE,
                      static_cast<xcb_window_t>(tool->winId()), XCB_ATOM_WM_TRANSIENT_FOR,
                      XCB_ATOM_WINDOW, 32, 1, &ownerWindow);
  // Sends the property change to the server at once instead of leaving it queued.
  xcb_flush(x11->connection());
}

Qt::WindowFlags NoticeWindowFlags() {
  return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}

QWidget* DialogParent() {
  // May return null when no window is active and no modal widget is open.
  if (QWidget* active = QApplication::activeWindow()) return active;
  return QApplication::activeModalWidget();
}

ScreenRect ToScreenRect(const QRect& r) {
  return {r.left(), r.top(), r.width(), r.height()};
}

ScreenRect FrameOf(const QWidget* window) {
  return ToScreenRect(window->frameGeometry());
}

ScreenRect ScreenBounds(std::initializer_list<const QWidget*> widgets) {
  // A union of each widget's rectangle in global coordinates. An empty list yields an empty
  // rectangle.
  QRect all;
  for (const QWidget* w : widgets)
    all |= QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
  return ToScreenRect(all);
}

ScreenRect AvailableScreenOf(const QWidget* window) {
  const QScreen* screen = window->screen();
  // Falls back to the primary screen, and to an empty rectangle when there is no screen at all.
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? ToScreenRect(screen->availableGeometry()) : ScreenRect{};
}

}  // namespace orv
