/*
 * Prepares the window tests and waits on the desktop. SetUp skips when NoDesktopReason gives a
 * reason, and otherwise saves a settings store for the program to read. Until pumps the event loop
 * in 20 ms steps through StepUntil, and Managed and ClickOn wait through it. ClickOn installs a
 * ReleaseWatch before clicking, so the release cannot arrive before anything watches; the watch is
 * removed when ClickOn returns.
 */
#include "x11_fixture.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>

#include "common/settings.h"
#include "link/portselect.h"

namespace orv::test {

namespace {

constexpr std::uint16_t kXiButtonRelease = 5;

// The major opcode of the X input extension, 0 when the server lacks it.
std::uint8_t InputOpcode() {
  // Queried once per process: the static keeps the first answer, 0 included.
  static const std::uint8_t opcode = [] {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) return std::uint8_t{0};
    xcb_connection_t* c = x11->connection();
    const char name[] = "XInputExtension";
    std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> reply(
        xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr),
        &std::free);
    return reply && reply->present ? reply->major_opcode : std::uint8_t{0};
  }();
  return opcode;
}

// Counts the button releases the X server delivers to one window.
class ReleaseWatch final : public QAbstractNativeEventFilter {
 public:
  explicit ReleaseWatch(const QWidget* window) {
    // Native children have X windows of their own and may get the release instead of the top-level
    // window; children without one report 0 and are skipped.
    windows_.insert(window->winId());
    for (const QWidget* child : window->findChildren<QWidget*>())
      if (child->internalWinId() != 0) windows_.insert(child->internalWinId());
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  ~ReleaseWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks an event sent by another client; masking it counts such events too.
    const int kind = event->response_type & 0x7F;
    if (kind == XCB_BUTTON_RELEASE) {
      const auto* release = static_cast<const xcb_button_release_event_t*>(message);
      if (windows_.contains(release->event)) released = true;
    } else if (kind == XCB_GE_GENERIC) {
      // Qt reads the mouse through the X input extension: its button release carries the event
      // window at byte 24.
      const auto* bytes = static_cast<const std::uint8_t*>(message);
      // In a generic event, byte 1 holds the extension's major opcode and bytes 8-9 its event
      // type, so only input-extension releases match below.
      std::uint16_t type = 0;
      std::uint32_t window = 0;
      std::memcpy(&type, bytes + 8, sizeof type);
      std::memcpy(&window, bytes + 24, sizeof window);
      if (bytes[1] == InputOpcode() && type == kXiButtonRelease && windows_.contains(window))
        released = true;
    }
    // Returning false leaves every event to Qt, so the click still does what it would.
    return false;
  }

  bool released = false;

 private:
  std::set<unsigned long> windows_;  // the window and its native children
};

}  // namespace

void X11Fixture::SetUp() {
  if (const char* reason = NoDesktopReason()) GTEST_SKIP() << reason;
  // The simulated ECU on COM1, chosen by hand: no port search opens with the main window. Two
  // channels keep the live view small.
  Settings s = DefaultSettings();
  s.portSelection = kSelectFirstCom;
  s.channelCount = 2;
  std::filesystem::create_directories(UserDir());
  RecordingMessageBoxes quiet;
  ASSERT_TRUE(SaveStoreFile(StorePath(), s, quiet));
}

bool X11Fixture::Until(const std::function<bool()>& done) {
  return StepUntil(done, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });
}

bool X11Fixture::Managed(const std::vector<const QWidget*>& windows) {
  return Until([&] {
    for (const QWidget* w : windows)
      if (StackPlace(w) < 0) return false;
    return true;
  });
}

QPoint X11Fixture::FreeSpot(const QWidget* window, const std::vector<const QWidget*>& others) {
  const QRect inside(window->mapToGlobal(QPoint(0, 0)), window->size());
  // Rows start 10 px above the bottom edge and columns 10 px from the left, on a 15 px grid: for a
  // 200x100 window at (0, 0), the first point tried is (10, 89).
  for (int y = inside.bottom() - 10; y > inside.top() + 5; y -= 15) {
    for (int x = inside.left() + 10; x < inside.right() - 5; x += 15) {
      bool covered = false;
      for (const QWidget* o : others)
        covered = covered || (o != window && o->isVisible() && o->frameGeometry().contains(x, y));
      if (!covered) return {x, y};
    }
  }
  ADD_FAILURE() << "every point of " << window->objectName().toStdString() << " is covered";
  return inside.center();
}

bool X11Fixture::ClickOn(const QWidget* window, QPoint global) {
  ReleaseWatch watch(window);
  if (!ClickAt(global)) return false;
  // False can still mean the click landed; only its release was not seen before the step limit.
  return Until([&] { return watch.released; });
}

}  // namespace orv::test
