#pragma once
// Which of the program's windows lies above which on a desktop with a window manager. A tool
// window (the cursor, the measurement window, the live view) stays above the window that opened
// it and below every dialog and message box of the program: it is that window's transient, not
// a window kept above all others, so the window manager stacks a later dialog over it. A dialog
// or message box belongs to the window the user works in, so it opens above that one.

#include <QPoint>
#include <QRect>
#include <Qt>
#include <initializer_list>

#include "base/placement.h"

class QWidget;

namespace orv {

// The flags of a tool window; its parent is the window it belongs to.
Qt::WindowFlags ToolWindowFlags();

// Makes the window manager raise the shown tool window `tool` together with `owner`'s window,
// while the toolkit keeps `tool` a child of its parent (lifetime, and input while the parent is
// modal). A window manager raises the transients of a clicked window, not theirs: the live view
// of the measurement window, itself a transient of the main window, would stay under the main
// window when that is clicked. Only on an X server; elsewhere nothing.
void StackWith(QWidget* tool, QWidget* owner);

// The flags of a notice that must be seen over everything, the program's dialogs included (the
// link-lost window): borderless, above all.
Qt::WindowFlags NoticeWindowFlags();

// The parent of a dialog or message box opened now: the active window of the program, else the
// modal dialog on top, else none.
QWidget* DialogParent();

ScreenRect ToScreenRect(const QRect& r);

// The frame of a window on the screen; before the window manager framed it, its geometry.
ScreenRect FrameOf(const QWidget* window);

// The rectangle on the screen that holds every one of `widgets`.
ScreenRect ScreenBounds(std::initializer_list<const QWidget*> widgets);

// The screen area free of panels where `window` stands.
ScreenRect AvailableScreenOf(const QWidget* window);

}  // namespace orv
