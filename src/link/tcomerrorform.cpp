#include "link/tcomerrorform.h"

// The link-lost window with its blinking frame, and LinkLostWindows, which shows it, keeps it
// showing and closes it.

#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/pictures_qt.h"
#include "ui/services_qt.h"
#include "ui/stacking_qt.h"

namespace orv {

namespace {
constexpr int kWidth = 513;
constexpr int kHeight = 88;
constexpr int kBlinkMs = 500;
}  // namespace

TCOMErrorForm::TCOMErrorForm(const QString& text, QWidget* over, const Clock& clock)
    : QWidget(nullptr, NoticeWindowFlags()), clock_(clock), openedMs_(clock.TickMs()) {
  setObjectName("COMErrorForm");
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(kWidth, kHeight);
  // The red outline.
  setStyleSheet("#COMErrorForm { background: white; border: 3px solid #d00000; }");
  setAttribute(Qt::WA_StyledBackground);

  errorImage_ = new QLabel(this);
  errorImage_->setObjectName("ErrorImage");
  errorImage_->setPixmap(MarkPicture(Mark::LinkLost, 36));
  errorImage_->setAlignment(Qt::AlignCenter);
  // Blinking must not move the panel below.
  QSizePolicy keep = errorImage_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  errorImage_->setSizePolicy(keep);

  auto* panel = new QFrame(this);
  panel->setObjectName("Panel1");
  panel->setStyleSheet("background: #d00000;");
  auto* label = new QLabel(text, panel);
  label->setObjectName("ErrorLabel");
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet("color: white; font-weight: bold;");
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(4, 2, 4, 2);
  panelLayout->addWidget(label);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(3, 3, 3, 3);
  layout->setSpacing(0);
  layout->addWidget(errorImage_, 1);
  layout->addWidget(panel);

  timer_ = new QTimer(this);
  timer_->setObjectName("Timer1");
  timer_->setInterval(kBlinkMs);
  // Never early: a tick a little before the half second would find the old frame still due.
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, &TCOMErrorForm::Timer1Timer);
  timer_->start();

  if (over != nullptr) {
    const QRect frame = over->frameGeometry();
    move(frame.center() - QPoint(kWidth / 2, kHeight / 2));
  }
}

void TCOMErrorForm::Timer1Timer() {
  ShowFrame();
}

void TCOMErrorForm::ShowFrame() {
  const bool show = (clock_.TickMs() - openedMs_) / kBlinkMs % 2 == 0;
  if (show == iconShown_) return;
  iconShown_ = show;
  errorImage_->setVisible(show);
  // Drawn now: update() would wait for the event loop, which a silent ECU hardly lets run.
  repaint();
}

// The window goes with its holder.
LinkLostWindows::~LinkLostWindows() = default;

void LinkLostWindows::ShowLinkLost(const std::string& text) {
  if (window_) return;
  window_.Reset(new TCOMErrorForm(ToQ(text), over_, clock_));
  window_->show();
}

void LinkLostWindows::KeepShowing() {
  if (window_) window_->ShowFrame();
}

void LinkLostWindows::CloseLinkLost() {
  window_.Reset();
}

}  // namespace orv
