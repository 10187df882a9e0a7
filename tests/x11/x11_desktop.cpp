/*
 * Reads the X server through Qt's own xcb connection: root-window properties kept by the window
 * manager give the stacking order, which StackPlace and StackedAbove search for each widget's
 * native window id. Clicks go through the external xdotool program, so they reach the server as
 * real input, and pixels come from a grab of the screen. Off the xcb platform there is no
 * connection, and every window list comes back empty.
 */
#include "x11_desktop.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace orv::test {

namespace {

xcb_connection_t* Connection() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_window_t Root(xcb_connection_t* c) {
  return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// only_if_exists is 0, so an unknown name is created instead of giving none; xcb mallocs the reply
// and the unique_ptr frees it.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The root window's property of 32-bit window ids; empty when it is missing.
std::vector<unsigned long> WindowList(const char* property) {
  std::vector<unsigned long> windows;
  xcb_connection_t* c = Connection();
  if (c == nullptr) return windows;
  // The length is counted in 32-bit units, so up to 4096 ids are read; a reply of another type or
  // format counts as a missing property.
  const auto cookie = xcb_get_property(c, 0, Root(c), Atom(c, property), XCB_ATOM_WINDOW, 0, 4096);
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(c, cookie, nullptr), &std::free);
  if (!reply || reply->format != 32 || reply->type != XCB_ATOM_WINDOW) return windows;
  // The value length is in bytes: 12 bytes give 3 ids.
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
  for (int i = 0; i < count; ++i)
    windows.push_back(ids[i]);
  return windows;
}

}  // namespace

const char* NoDesktopReason() {
  if (QGuiApplication::platformName() != "xcb") return "not on Qt's xcb platform";
  // A window manager that follows the desktop conventions marks the root window.
  if (WindowList("_NET_SUPPORTING_WM_CHECK").empty()) return "no window manager is running";
  return nullptr;
}

std::vector<unsigned long> ClientStacking() {
  return WindowList("_NET_CLIENT_LIST_STACKING");
}

int StackPlace(const QWidget* window) {
  // A hidden widget counts as unmanaged even while its id is still listed.
  if (window == nullptr || !window->isVisible()) return -1;
  const auto stack = ClientStacking();
  const auto at = std::find(stack.begin(), stack.end(), window->winId());
  return at == stack.end() ? -1 : static_cast<int>(at - stack.begin());
}

bool StackedAbove(const QWidget* upper, const std::vector<const QWidget*>& lower) {
  const int top = StackPlace(upper);
  if (top < 0) return false;
  // With an empty `lower`, only `upper` has to be managed.
  return std::all_of(lower.begin(), lower.end(), [top](const QWidget* w) {
    const int place = StackPlace(w);
    return place >= 0 && place < top;
  });
}

bool ClickAt(QPoint global) {
  // True only when xdotool starts and exits with 0; QProcess::execute gives -2 when the program
  // cannot start.
  return QProcess::execute("xdotool", {"mousemove", QString::number(global.x()),
                                       QString::number(global.y()), "click", "1"}) == 0;
}

QImage ScreenPixels(const QRect& global) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  return screen->grabWindow(0, global.x(), global.y(), global.width(), global.height()).toImage();
}

}  // namespace orv::test
