#include "ecu/tsetinstrform.h"

// The calibration window: the instrument list, the PgUp and PgDn buttons and keys, and the end of
// the calibration when it closes.

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "common/catalogue.h"
#include "ui/pictures_qt.h"
#include "ui/services_qt.h"

namespace orv {

namespace {

QString Wide(const std::u16string& text) {
  return QString::fromStdU16String(text);
}

}  // namespace

TSetInstrForm::TSetInstrForm(Session& program, int& instrumentIndex, bool speedLimitEnabled,
                             QWidget* parent)
    : QDialog(parent),
      calibration_(program.exchange, instrumentIndex, speedLimitEnabled),
      speedLimitEnabled_(speedLimitEnabled) {
  setObjectName("SetInstrForm");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  BuildLayout();

  connect(instrTypeBox_, &QComboBox::currentIndexChanged, this, &TSetInstrForm::ChangeInstrument);
  connect(upButton_, &QPushButton::clicked, this, &TSetInstrForm::UpButtonClick);
  connect(downButton_, &QPushButton::clicked, this, &TSetInstrForm::DownButtonClick);
  connect(plusAction_, &QAction::triggered, this, &TSetInstrForm::UpButtonClick);
  connect(minusAction_, &QAction::triggered, this, &TSetInstrForm::DownButtonClick);
  connect(okButton_, &QPushButton::clicked, this, &TSetInstrForm::OKclick);
}

void TSetInstrForm::BuildLayout() {
  auto* picture = new QLabel(this);
  picture->setObjectName("Image1");
  picture->setFixedSize(110, 250);
  picture->setPixmap(SidePicture(picture->size()));

  instrTypeBox_ = new QComboBox(this);
  instrTypeBox_->setObjectName("InstrTypeBox");

  informMemo_ = new QPlainTextEdit(this);
  informMemo_->setObjectName("InformMemo");
  informMemo_->setReadOnly(true);
  // The text is only read; focus here would let the memo take PgUp and PgDn for scrolling.
  informMemo_->setFocusPolicy(Qt::NoFocus);
  informMemo_->setFixedHeight(90);

  idleLabel_ = new QLabel(this);
  idleLabel_->setObjectName("IdleLabel");
  idleEdit_ = new QLineEdit(this);
  idleEdit_->setObjectName("IdleEdit");
  idleEdit_->setReadOnly(true);
  idleEdit_->setFixedWidth(80);
  idleEdit_->setAlignment(Qt::AlignRight);

  dataEdit_ = new QLineEdit(this);
  dataEdit_->setObjectName("DataEdit");
  dataEdit_->setReadOnly(true);
  dataEdit_->setFixedWidth(80);
  dataEdit_->setAlignment(Qt::AlignRight);

  upButton_ = new QPushButton("<PgUp>", this);
  upButton_->setObjectName("UpButton");
  downButton_ = new QPushButton("<PgDn>", this);
  downButton_->setObjectName("DownButton");
  okButton_ = new QPushButton(this);
  okButton_->setObjectName("OKSetInstr");
  // Enter must not step an instrument by accident: no button reacts to it.
  for (QPushButton* b : {upButton_, downButton_, okButton_})
    b->setAutoDefault(false);

  // PgUp and PgDn act wherever the focus is, even on the list, which would otherwise take
  // them to change the instrument.
  plusAction_ = new QAction(this);
  plusAction_->setObjectName("PlusAction");
  plusAction_->setShortcut(QKeySequence(Qt::Key_PageUp));
  minusAction_ = new QAction(this);
  minusAction_->setObjectName("MinusAction");
  minusAction_->setShortcut(QKeySequence(Qt::Key_PageDown));
  addAction(plusAction_);
  addAction(minusAction_);

  auto* values = new QGridLayout;
  values->addWidget(idleLabel_, 0, 0);
  values->addWidget(idleEdit_, 0, 1);
  values->addWidget(dataEdit_, 1, 1);
  values->addWidget(upButton_, 1, 2);
  values->addWidget(downButton_, 1, 3);
  values->setColumnStretch(4, 1);

  auto* close = new QHBoxLayout;
  close->addStretch();
  close->addWidget(okButton_);

  auto* right = new QVBoxLayout;
  right->addWidget(instrTypeBox_);
  right->addWidget(informMemo_);
  right->addLayout(values);
  right->addStretch();
  right->addLayout(close);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(picture, 0, Qt::AlignTop);
  layout->addLayout(right, 1);
  resize(470, 280);
}

void TSetInstrForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (started_) return;
  started_ = true;
  setWindowTitle(ToQ(Msg(msgTitleSetInstruments)));
  okButton_->setText(ToQ(Msg(msgBtnClose)));
  idleLabel_->setText(Wide(MsgWide(msgInstrIdleSpeed)));
  FillList();
  ChangeInstrument();
}

void TSetInstrForm::FillList() {
  // Filling and selecting must not choose an instrument yet: that is one selection request,
  // sent once the list shows the right entry.
  const QSignalBlocker quiet(instrTypeBox_);
  instrTypeBox_->clear();
  for (const std::u16string& name : InstrumentNames(speedLimitEnabled_))
    instrTypeBox_->addItem(Wide(name));
  instrTypeBox_->setCurrentIndex(calibration_.Index());
}

void TSetInstrForm::ChangeInstrument() {
  const int index = instrTypeBox_->currentIndex();
  if (index < 0) return;
  informMemo_->clear();
  dataEdit_->setText("0");
  informMemo_->setPlainText(Wide(InstrumentHint(index)));
  const bool showsValue = InstrumentShowsValue(index);
  idleLabel_->setVisible(showsValue);
  idleEdit_->setVisible(showsValue);
  if (calibration_.Choose(index)) ShowValue();
}

void TSetInstrForm::UpButtonClick() {
  ShowPress(calibration_.Up());
}

void TSetInstrForm::DownButtonClick() {
  ShowPress(calibration_.Down());
}

void TSetInstrForm::ShowPress(bool sent) {
  // The press stays counted when the ECU does not answer; the value keeps the last one reported.
  dataEdit_->setText(QString::number(calibration_.Counter()));
  if (sent) ShowValue();
}

void TSetInstrForm::ShowValue() {
  const auto value = calibration_.LastValue();
  if (calibration_.ShowsValue() && value) idleEdit_->setText(QString::number(*value));
}

void TSetInstrForm::OKclick() {
  close();
}

void TSetInstrForm::CloseForm() {
  calibration_.End();
}

void TSetInstrForm::done(int result) {
  if (!closed_) {
    closed_ = true;
    CloseForm();
  }
  QDialog::done(result);
}

}  // namespace orv
