// The measurement window's controls and their captions.

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

#include "common/catalogue.h"
#include "measure/tblockdataform.h"
#include "ui/services_qt.h"

namespace orv {

namespace {

// The form has a fixed size and no layout; every control below gets absolute coordinates inside
// this 380 by 250 area.
constexpr int kFormWidth = 380;
constexpr int kFormHeight = 250;
constexpr int kRowHeight = 24;

// Only the object name is set here; SetCaptions gives the label its text later by finding it
// through this name.
QLabel* Caption(QWidget* parent, const char* name, int left, int top, int width) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setGeometry(left, top, width, kRowHeight);
  return label;
}

// A read-only value display that never takes focus, 90 pixels wide, with its number right-aligned.
QLineEdit* NumberField(QWidget* parent, const char* name, int left, int top) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::NoFocus);
  edit->setAlignment(Qt::AlignRight);
  edit->setGeometry(left, top, 90, kRowHeight);
  return edit;
}

QToolButton* SpeedButton(QWidget* parent, const char* name, int left, int top) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setGeometry(left, top, 70, 30);
  return button;
}

}  // namespace

void TBlockDataForm::BuildLayout() {
  setFixedSize(kFormWidth, kFormHeight);
  // Captions are not kept as members, so their names must match the table in SetCaptions.
  Caption(this, "Label1", 10, 10, 110);
  ecuTime_ = NumberField(this, "MaskEdit16", 125, 10);
  Caption(this, "Label2", 220, 10, 40);

  auto* write = new QGroupBox(this);
  write->setObjectName("GroupBox1");
  write->setGeometry(10, 45, 165, 60);
  dataStart_ = SpeedButton(write, "DataStart", 8, 22);
  dataStop_ = SpeedButton(write, "DataStop", 85, 22);
  // Checkable buttons in an exclusive group act as a pair: pressing one releases the other, and
  // one of them stays pressed.
  for (QToolButton* b : {dataStart_, dataStop_})
    b->setCheckable(true);
  writeGroup_ = new QButtonGroup(this);
  writeGroup_->setExclusive(true);
  writeGroup_->addButton(dataStart_);
  writeGroup_->addButton(dataStop_);
  // Stop starts pressed, so the form opens in the not-recording state.
  dataStop_->setChecked(true);
  // The buffer button sits on the form itself, beside the group box (box rows 45 to 105, button at
  // 67).
  dataBuf_ = SpeedButton(this, "DataBuf", 190, 67);

  Caption(this, "Label3", 10, 115, 110);
  inputTime_ = NumberField(this, "InputTimeEdit", 125, 115);
  Caption(this, "Label4", 220, 115, 40);
  Caption(this, "Label5", 10, 145, 110);
  bytes_ = NumberField(this, "BytesEdit", 125, 145);
  Caption(this, "Label6", 220, 145, 50);

  graphView_ = new QCheckBox(this);
  graphView_->setObjectName("CheckBox1");
  graphView_->setGeometry(10, 180, 160, kRowHeight);
  setGraph_ = new QPushButton(this);
  setGraph_->setObjectName("SetGraphBtn");
  setGraph_->setGeometry(180, 178, 85, 28);
  close_ = new QPushButton(this);
  close_->setObjectName("CloseFormData");
  close_->setGeometry(275, 178, 95, 28);

  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName("StatusBar1");
  statusBar_->setSizeGripEnabled(false);
  // Placed by hand at the bottom: y = 250 - 24 = 226, across the full 380 width.
  statusBar_->setGeometry(0, kFormHeight - 24, kFormWidth, 24);
  panel0_ = new QLabel(statusBar_);
  panel0_->setObjectName("StatusPanel0");
  panel1_ = new QLabel(statusBar_);
  panel1_->setObjectName("StatusPanel1");
  panel2_ = new QLabel(statusBar_);
  panel2_->setObjectName("StatusPanel2");
  // Panels 0 and 1 keep their natural width, and panel 2 (stretch 1) takes the rest.
  statusBar_->addWidget(panel0_, 0);
  statusBar_->addWidget(panel1_, 0);
  statusBar_->addWidget(panel2_, 1);
}

void TBlockDataForm::SetCaptions() {
  setWindowTitle(ToQ(Msg(msgTitleMeasurement)));
  // Each name must equal an object name given in BuildLayout. Label2 and Label4 both take the
  // seconds unit.
  const std::pair<const char*, MsgKey> labels[] = {
      {"Label1", msgLblOperationTime}, {"Label2", msgLblSec},      {"Label3", msgLblPassed},
      {"Label4", msgLblSec},           {"Label5", msgLblFileSize}, {"Label6", msgLblKByte},
  };
  for (const auto& [name, key] : labels)
    if (auto* label = findChild<QLabel*>(name)) label->setText(ToQ(Msg(key)));
  if (auto* write = findChild<QGroupBox*>("GroupBox1")) write->setTitle(ToQ(Msg(msgLblWrite)));
  // The members are used directly, so BuildLayout must have run before this.
  dataStart_->setText(ToQ(Msg(msgLblStart)));
  dataStop_->setText(ToQ(Msg(msgLblStop)));
  dataBuf_->setText(ToQ(Msg(msgLblBuffer)));
  graphView_->setText(ToQ(Msg(msgChkGraphView)));
  setGraph_->setText(ToQ(Msg(msgBtnSetup)));
  close_->setText(ToQ(Msg(msgBtnClose)));
  panel2_->setToolTip(ToQ(Msg(msgHealthHint)));
}

}  // namespace orv
