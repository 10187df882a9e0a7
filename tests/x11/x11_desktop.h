#pragma once
// The X server and its window manager as the window tests on Qt's xcb platform see them: the
// stacking order the window manager keeps on the root window, real clicks, and screen pixels.

#include <QImage>
#include <QPoint>
#include <vector>

class QWidget;

namespace orv::test {

// Why the tests cannot run here, or empty when Qt runs on an X server with a window manager.
const char* NoDesktopReason();

// The managed windows from bottom to top (_NET_CLIENT_LIST_STACKING).
std::vector<unsigned long> ClientStacking();

// The window's place in that order (higher is above), or -1 while it is not managed.
int StackPlace(const QWidget* window);

// Whether every window is managed and `upper` lies above each of `lower`.
bool StackedAbove(const QWidget* upper, const std::vector<const QWidget*>& lower);

// Presses and releases the left mouse button at this point of the screen on the X server, as a
// user's click: the window manager sees it.
bool ClickAt(QPoint global);

// What the X server shows in this rectangle of the screen.
QImage ScreenPixels(const QRect& global);

}  // namespace orv::test
