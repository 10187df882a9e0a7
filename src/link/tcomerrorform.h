#pragma once
// The link-lost window: a small borderless window, always on top, that blinks while the ECU
// does not answer. It shows the reason once, when it opens.

#include <QPointer>
#include <QWidget>

#include "link/exchange.h"

class QLabel;
class QTimer;

namespace orv {

class TCOMErrorForm : public QWidget {
  Q_OBJECT
 public:
  TCOMErrorForm(const QString& text, QWidget* over);

  void Timer1Timer();

 private:
  QLabel* errorImage_ = nullptr;
  QTimer* timer_ = nullptr;
};

// Opens and closes the one link-lost window for the exchange.
class LinkLostWindows final : public LinkLostView {
 public:
  // `over` is the window the link-lost window is centred on (the main window).
  explicit LinkLostWindows(QWidget* over) : over_(over) {}
  ~LinkLostWindows() override;

  void ShowLinkLost(const std::string& text) override;
  void CloseLinkLost() override;
  TCOMErrorForm* Window() const { return window_; }

 private:
  QPointer<QWidget> over_;
  QPointer<TCOMErrorForm> window_;
};

}  // namespace orv
