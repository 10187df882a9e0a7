// The main window's side of the measurement cursor: the tool button and menu item that open
// and close the cursor window, the line over the chart, and the mouse on the chart.

#include <QFrame>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <algorithm>

#include "analysis/tmovecursor.h"
#include "app/tmainform.h"
#include "ui/imagecontrol_qt.h"

namespace orv {

namespace {
// The line's top on the chart image; its foot lies 10 pixels below the time axis.
constexpr int kCursorTop = 22;
}  // namespace

TMoveCursor* TMainForm::CursorWindow() const {
  return cursorWindow_.get();
}

void TMainForm::CursorClick() {
  cursorWindowOpen_ = cursorButton_->isChecked() && dataLoaded_;
  if (!cursorWindowOpen_) {
    cursorButton_->setChecked(false);
    if (cursorWindow_) cursorWindow_->close();
    mainCursor_->hide();
    return;
  }
  if (!cursorWindow_) {
    cursorWindow_.Reset(
        new TMoveCursor(program_, recorded_, chart_, scrollBox_, image1_, mainCursor_, this));
    connect(cursorWindow_.get(), &TMoveCursor::closed, this, &TMainForm::CursorWindowClosed);
    connect(cursorWindow_.get(), &TMoveCursor::windowShifted, this, [this] {
      RecomputeAndRedraw();
      // The recompute aligned the window's start to a tick: the time per pixel follows it.
      CursorFormRedraw();
    });
  }
  // The line starts at the plot's left edge.
  mainCursor_->setGeometry(chart_.PlotLeft, kCursorTop, 2,
                           std::max(chart_.Baseline - kCursorTop + 10, 0));
  mainCursor_->show();
  mainCursor_->raise();
  cursorWindow_->show();
  cursorWindow_->raise();
}

void TMainForm::CursorClickMenu() {
  cursorWindowOpen_ = !cursorWindowOpen_;
  cursorButton_->setChecked(cursorWindowOpen_);
  CursorClick();
}

void TMainForm::CursorWindowClosed() {
  cursorWindow_.Forget();
  cursorWindowOpen_ = false;
  cursorButton_->setChecked(false);
  mainCursor_->hide();
}

void TMainForm::CursorFormRedraw() {
  if (cursorWindowOpen_ && cursorWindow_) cursorWindow_->FormRedraw();
}

void TMainForm::CursorFormPaint() {
  if (cursorWindowOpen_ && cursorWindow_) cursorWindow_->FormPaint();
}

void TMainForm::CursorMouse(const QEvent& event) {
  if (!cursorWindowOpen_ || !cursorWindow_) return;
  const QEvent::Type type = event.type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonRelease)
    return;
  // Image pixels: the image lies at the scrolled content's origin.
  const int x = static_cast<const QMouseEvent&>(event).position().toPoint().x();
  if (type == QEvent::MouseButtonPress)
    cursorWindow_->ImageMouseDown(x);
  else if (type == QEvent::MouseMove)
    cursorWindow_->ImageMouseMove(x);
  else
    cursorWindow_->ImageMouseUp();
}

}  // namespace orv
