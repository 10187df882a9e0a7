#include "ecu/terrorform.h"

// The errors window: its list and reason field, the once-a-second refresh, and the buttons that
// clear errors.

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QToolTip>
#include <QVBoxLayout>

#include "common/catalogue.h"
#include "ecu/connectedlist.h"
#include "ecu/session.h"
#include "ui/services_qt.h"

namespace orv {

namespace {

QPushButton* Button(QWidget* parent, const char* name) {
  auto* b = new QPushButton(parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}

// Keys that move the selection in the list count as working with it, like a click.
bool MovesSelection(int key) {
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Space:
      return true;
    default:
      return false;
  }
}

}  // namespace

TErrorForm::TErrorForm(Session& program, QWidget* parent) : QDialog(parent), program_(program) {
  setObjectName("ErrorForm");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  InfoTimer.setObjectName("InfoTimer");
  InfoTimer.setInterval(ErrorRefresh::kIntervalMs);

  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  ErrorReasonEd = new QLineEdit(this);
  ErrorReasonEd->setObjectName("ErrorReasonEd");
  ErrorReasonEd->setReadOnly(true);
  ErrorReasonEd->setStyleSheet("color: red;");
  ErrorList = new QListWidget(this);
  ErrorList->setObjectName("ErrorList");
  ErrorList->setMinimumSize(560, 220);
  NoErrorsLabel = new QLabel(ErrorList->viewport());
  NoErrorsLabel->setObjectName("NoErrorsLabel");
  NoErrorsLabel->setAlignment(Qt::AlignCenter);
  // Clicks go through to the list, as on an empty list.
  NoErrorsLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  NoErrorsLabel->hide();
  auto* overList = new QVBoxLayout(ErrorList->viewport());
  overList->addWidget(NoErrorsLabel);
  TabSet1 = new QTabBar(this);
  TabSet1->setObjectName("TabSet1");
  TabSet1->setShape(QTabBar::RoundedSouth);
  TabSet1->addTab("Active");
  TabSet1->addTab("Stored");
  TabSet1->setCurrentIndex(static_cast<int>(ErrorView::Active));

  BitBtn3 = Button(this, "BitBtn3");
  BitBtn2 = Button(this, "BitBtn2");
  ReStartRead = Button(this, "ReStartRead");
  ReStartRead->setText("Restart Reading");
  OKError = Button(this, "OKError");

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BitBtn3);
  buttons->addWidget(BitBtn2);
  buttons->addWidget(ReStartRead);
  buttons->addStretch();
  buttons->addWidget(OKError);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(ErrorReasonEd);
  layout->addWidget(ErrorList, 1);
  layout->addWidget(TabSet1);
  layout->addLayout(buttons);
  // The layout sizes the buttons by their captions, so they are there from the start.
  SetCaptions();

  connect(&InfoTimer, &QTimer::timeout, this, &TErrorForm::TimerTick);
  connect(TabSet1, &QTabBar::currentChanged, this, &TErrorForm::TabSet1Click);
  connect(BitBtn3, &QPushButton::clicked, this, &TErrorForm::ClearErrorClick);
  connect(BitBtn2, &QPushButton::clicked, this, &TErrorForm::ClearAllClick);
  connect(ReStartRead, &QPushButton::clicked, this, &TErrorForm::ReStartReadClick);
  connect(OKError, &QPushButton::clicked, this, &QDialog::reject);
  // Clicks anywhere on the list, also below its last line, and on the reason.
  ErrorList->viewport()->installEventFilter(this);
  ErrorList->installEventFilter(this);
  ErrorReasonEd->installEventFilter(this);
}

void TErrorForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TErrorForm::FormShow() {
  SetCaptions();
  const bool loaded = GetLSTDat(program_.exchange, program_.folders, program_.settings,
                                program_.services.boxes, program_.paramList);
  closed_ = false;
  refresh_.Open(loaded);
  ApplyRefresh();
  if (loaded) ReloadClick();
}

void TErrorForm::SetCaptions() {
  setWindowTitle(ToQ(Msg(msgTitleErrors)));
  Label1->setText(ToQ(Msg(msgLblProbableReason)));
  BitBtn3->setText(ToQ(Msg(msgBtnClearSelected)));
  BitBtn2->setText(ToQ(Msg(msgBtnClearAll)));
  OKError->setText(ToQ(Msg(msgBtnClose)));
  NoErrorsLabel->setText(ToQ(Msg(msgNoErrors)));
}

void TErrorForm::ApplyRefresh() {
  InfoTimer.setInterval(refresh_.IntervalMs());
  if (refresh_.TimerRunning())
    InfoTimer.start();
  else
    InfoTimer.stop();
  ReStartRead->setEnabled(refresh_.RestartEnabled());
}

ErrorView TErrorForm::View() const {
  return TabSet1->currentIndex() == static_cast<int>(ErrorView::Stored) ? ErrorView::Stored
                                                                        : ErrorView::Active;
}

void TErrorForm::ShowReason(const QString& reason) {
  // A tip already open would go on showing the old reason.
  if (QToolTip::isVisible() && !ErrorReasonEd->toolTip().isEmpty() &&
      QToolTip::text() == ErrorReasonEd->toolTip() && reason != ErrorReasonEd->toolTip())
    QToolTip::hideText();
  ErrorReasonEd->setText(reason);
  // A line edit keeps its cursor at the end of a new text, so a long reason would show only
  // its tail.
  ErrorReasonEd->setCursorPosition(0);
  ErrorReasonEd->setToolTip(reason);
}

void TErrorForm::ClearErrorWin() {
  ShowReason({});
  ErrorList->clear();
  NoErrorsLabel->hide();
  entries_.clear();
  // Painted now: the reading that follows blocks the window for a while. A repaint, not an
  // event loop, so that no click can start another exchange in the middle of this one.
  if (ErrorList->isVisible()) {
    ErrorReasonEd->repaint();
    ErrorList->repaint();
  }
}

void TErrorForm::ReloadClick() {
  ClearErrorWin();
  // Without the error descriptions there is nothing to name the errors by.
  if (refresh_.NoList() || closed_) return;
  ErrorReading reading = ReadErrorMemory(program_.exchange, program_.paramList.errors, View());
  for (ErrorEntry& e : reading.entries) {
    auto* item = new QListWidgetItem(FromAnsi(e.text), ErrorList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    entries_.push_back(std::move(e));
  }
  // Only a reading that went through may say so: a failed one knows nothing of the errors.
  NoErrorsLabel->setVisible(reading.complete && entries_.empty());
}

void TErrorForm::TimerTick() {
  if (!InfoTimer.isActive()) return;
  if (refresh_.NoList()) {
    refresh_.StopForNoList();
    ApplyRefresh();
    setEnabled(false);
    program_.services.boxes.Show(Msg(msgNoCommCheckPort), Msg(msgErrRead), MsgStyle::Error);
    setEnabled(true);
    reject();
    return;
  }
  // The "cannot transfer" box is open: this tick waits for the next one.
  if (program_.exchange.Holding()) return;
  ReloadClick();
}

void TErrorForm::ClickErr() {
  const int row = ErrorList->currentRow();
  const QListWidgetItem* item = ErrorList->currentItem();
  if (item != nullptr && item->isSelected() && row >= 0 &&
      static_cast<std::size_t>(row) < entries_.size())
    ShowReason(FromAnsi(entries_[static_cast<std::size_t>(row)].reason));
  else
    ShowReason({});
  refresh_.Hold();
  ApplyRefresh();
}

void TErrorForm::ReStartReadClick() {
  refresh_.Restart();
  ApplyRefresh();
}

std::vector<bool> TErrorForm::Ticked() const {
  std::vector<bool> ticked;
  for (int i = 0; i < ErrorList->count(); ++i)
    ticked.push_back(ErrorList->item(i)->checkState() == Qt::Checked);
  return ticked;
}

std::vector<int> TErrorForm::EntryNumbers() const {
  std::vector<int> numbers;
  for (const ErrorEntry& e : entries_)
    numbers.push_back(e.number);
  return numbers;
}

void TErrorForm::ClearErrorClick() {
  const std::vector<bool> ticked = Ticked();
  ClearErrors(program_.exchange, TickedErrorNumbers(entries_, ticked));
  // The lines go whatever the ECU answered; the next reading shows what it still holds.
  for (int i = static_cast<int>(ticked.size()) - 1; i >= 0; --i)
    if (ticked[static_cast<std::size_t>(i)]) delete ErrorList->takeItem(i);
  RemoveTickedEntries(entries_, ticked);
  ShowReason({});
  refresh_.Restart();
  ApplyRefresh();
}

void TErrorForm::ClearAllClick() {
  ClearAllErrors(program_.exchange);
  refresh_.Restart();
  ApplyRefresh();
  ClearErrorWin();
}

void TErrorForm::TabSet1Click() {
  ReloadClick();
}

bool TErrorForm::eventFilter(QObject* watched, QEvent* event) {
  const bool onList = watched == ErrorList->viewport();
  if ((onList || watched == ErrorReasonEd) && event->type() == QEvent::MouseButtonRelease) {
    ClickErr();
  } else if (watched == ErrorList && event->type() == QEvent::KeyRelease &&
             MovesSelection(static_cast<QKeyEvent*>(event)->key())) {
    ClickErr();
  }
  return QDialog::eventFilter(watched, event);
}

void TErrorForm::CloseWin() {
  closed_ = true;
  refresh_.Close();
  ApplyRefresh();
  program_.exchange.CloseLinkLostWindow();
}

void TErrorForm::done(int result) {
  CloseWin();
  QDialog::done(result);
}

}  // namespace orv
