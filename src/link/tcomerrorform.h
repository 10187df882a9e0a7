#pragma once
// The link-lost window: a small borderless window, always on top, that blinks while the ECU
// does not answer. It shows the reason once, when it opens.
//
// The icon is shown in the first half of every second since the window opened and hidden in the
// second half, read from the clock: a tick that comes late (the program's thread was held by
// the exchange) still shows the right frame, and a frame is drawn at once, not left waiting
// for a repaint the held thread would not get to.

#include <QPointer>
#include <QWidget>
#include <cstdint>

#include "base/clock.h"
#include "link/exchange.h"
#include "ui/ownedwindow_qt.h"

class QLabel;
class QTimer;

namespace orv {

class TCOMErrorForm : public QWidget {
  Q_OBJECT
 public:
  TCOMErrorForm(const QString& text, QWidget* over, const Clock& clock);

  void Timer1Timer();
  // Shows the frame the clock has reached; draws it at once when it changed.
  void ShowFrame();

 private:
  const Clock& clock_;
  std::uint64_t openedMs_ = 0;
  bool iconShown_ = true;
  QLabel* errorImage_ = nullptr;
  QTimer* timer_ = nullptr;
};

// Opens and closes the one link-lost window for the exchange.
class LinkLostWindows final : public LinkLostView {
 public:
  // `over` is the window the link-lost window is centred on (the main window).
  LinkLostWindows(QWidget* over, const Clock& clock) : over_(over), clock_(clock) {}
  ~LinkLostWindows() override;

  void ShowLinkLost(const std::string& text) override;
  void CloseLinkLost() override;
  void KeepShowing() override;
  TCOMErrorForm* Window() const { return window_.get(); }

 private:
  QPointer<QWidget> over_;
  const Clock& clock_;
  OwnedWindow<TCOMErrorForm> window_;
};

}  // namespace orv
