/*
 * Builds the page setup dialog from fixed geometry, fills its captions and margin fields from the
 * session's settings, and keeps a page sketch in step with those margins. A text change in either
 * margin field parses it and, when that yields a number, writes it straight into the shared
 * Settings before LayoutSketch moves the chart picture inside the sheet. OK runs both handlers
 * once more and accepts, while Cancel only rejects, so margins typed before Cancel stay in the
 * settings. BuildLayout must run before the connects and FormCreate, since both use the widgets it
 * creates.
 */
#include "analysis/tpagesetup.h"

// The page setup window: the two margin fields, the page sketch, and the OK and Cancel buttons.

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "analysis/printlayout.h"
#include "common/catalogue.h"
#include "ui/printpictures_qt.h"
#include "ui/services_qt.h"

namespace orv {

namespace {

// The sheet of the sketch: one pixel a millimetre of a landscape page's chart area.
constexpr int kSheetLeft = 160;
constexpr int kSheetTop = 10;
constexpr int kSheetWidth = 256;
constexpr int kSheetHeight = 166;
constexpr int kShadowShift = 10;
// The dialog is the sheet's right edge plus the shadow plus a 10-pixel border: 160 + 256 + 10 + 10
// = 436 wide, and 10 + 166 + 10 + 10 = 196 high.
constexpr int kDialogWidth = kSheetLeft + kSheetWidth + kShadowShift + 10;
constexpr int kDialogHeight = kSheetTop + kSheetHeight + kShadowShift + 10;

QLabel* MakeLabel(QWidget* parent, const char* name, int left, int top) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setGeometry(left, top, 40, 22);
  return label;
}

QLineEdit* MakeMarginEdit(QWidget* parent, const char* name, int top) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  // Two digits, none required: an emptied field leaves the margin as it was.
  edit->setInputMask("00");
  // The field sits at x 52, between its caption label at x 10 and its unit label at x 98.
  edit->setGeometry(52, top, 40, 22);
  return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, int top) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  button->setGeometry(8, top, 136, 30);
  return button;
}

}  // namespace

TPageSetup::TPageSetup(Session& session, QWidget* parent)
    : QDialog(parent), settings_(session.settings) {
  setObjectName("PageSetup");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kDialogWidth, kDialogHeight);
  BuildLayout();
  connect(maskEdit1_, &QLineEdit::textChanged, this, &TPageSetup::ChangeDat1);
  connect(maskEdit2_, &QLineEdit::textChanged, this, &TPageSetup::MaskEdit2Change);
  connect(bitBtn1_, &QPushButton::clicked, this, &TPageSetup::OKClick);
  connect(bitBtn2_, &QPushButton::clicked, this, &TPageSetup::CancelClick);
  FormCreate();
}

void TPageSetup::BuildLayout() {
  groupBox1_ = new QGroupBox(this);
  groupBox1_->setObjectName("GroupBox1");
  groupBox1_->setGeometry(8, 8, 136, 96);
  label1_ = MakeLabel(groupBox1_, "Label1", 10, 26);
  maskEdit1_ = MakeMarginEdit(groupBox1_, "MaskEdit1", 26);
  label3_ = MakeLabel(groupBox1_, "Label3", 98, 26);
  label2_ = MakeLabel(groupBox1_, "Label2", 10, 60);
  maskEdit2_ = MakeMarginEdit(groupBox1_, "MaskEdit2", 60);
  label4_ = MakeLabel(groupBox1_, "Label4", 98, 60);

  bitBtn1_ = MakeButton(this, "BitBtn1", 116);
  bitBtn1_->setDefault(true);
  bitBtn2_ = MakeButton(this, "BitBtn2", 152);

  shape1_ = new QFrame(this);
  shape1_->setObjectName("Shape1");
  // Shape1 is the shadow: the sheet's size, shifted 10 pixels right and down, and created before
  // Shape2 so the white sheet is stacked over it.
  shape1_->setGeometry(kSheetLeft + kShadowShift, kSheetTop + kShadowShift, kSheetWidth,
                       kSheetHeight);
  shape1_->setStyleSheet("background-color: #808080;");
  shape2_ = new QFrame(this);
  shape2_->setObjectName("Shape2");
  shape2_->setGeometry(kSheetLeft, kSheetTop, kSheetWidth, kSheetHeight);
  shape2_->setStyleSheet("background-color: white; border: 1px solid black;");
  pageView_ = new QLabel(this);
  pageView_->setObjectName("PageView");
  pageView_->setScaledContents(true);
  // The picture is rendered at twice the sheet's size, 512 by 332, and setScaledContents shrinks
  // it to whatever size LayoutSketch gives the label.
  pageView_->setPixmap(ChartPagePicture({kSheetWidth * 2, kSheetHeight * 2}));
}

void TPageSetup::FormCreate() {
  setWindowTitle(ToQ(Msg(msgTitlePageSetup)));
  groupBox1_->setTitle(ToQ(Msg(msgLblMargins)));
  label1_->setText(ToQ(Msg(msgLblLeft)));
  label2_->setText(ToQ(Msg(msgLblTop)));
  label3_->setText(ToQ(Msg(msgLblMm)));
  label4_->setText(ToQ(Msg(msgLblMm)));
  bitBtn1_->setText(ToQ(Msg(msgBtnOk)));
  bitBtn2_->setText(ToQ(Msg(msgBtnCancel)));
  {
    // The blockers keep the two setText calls from running ChangeDat1 and MaskEdit2Change, which
    // would parse the fields and lay out the sketch once each; LayoutSketch runs once afterwards
    // instead.
    const QSignalBlocker b1(maskEdit1_);
    const QSignalBlocker b2(maskEdit2_);
    maskEdit1_->setText(QString::number(settings_.marginLeftMm));
    maskEdit2_->setText(QString::number(settings_.marginTopMm));
  }
  LayoutSketch();
}

void TPageSetup::ChangeDat1() {
  // When ParseMarginField yields no value, marginLeftMm keeps its old value, but the sketch is
  // still laid out again.
  if (const auto mm = ParseMarginField(maskEdit1_->text().toStdString())) {
    settings_.marginLeftMm = *mm;
  }
  LayoutSketch();
}

void TPageSetup::MaskEdit2Change() {
  if (const auto mm = ParseMarginField(maskEdit2_->text().toStdString())) {
    settings_.marginTopMm = *mm;
  }
  LayoutSketch();
}

void TPageSetup::OKClick() {
  // Both fields are parsed once more before accepting, so the settings hold whatever the two
  // fields show at that moment.
  ChangeDat1();
  MaskEdit2Change();
  accept();
}

void TPageSetup::CancelClick() {
  reject();
}

void TPageSetup::LayoutSketch() {
  // The sheet rectangle is read from Shape2's own geometry, so the sketch follows the sheet
  // wherever BuildLayout places it; PageSketch then places the chart inside it after the two
  // margins.
  const SketchRect sheet{shape2_->x(), shape2_->y(), shape2_->width(), shape2_->height()};
  const SketchRect r = PageSketch(sheet, settings_.marginLeftMm, settings_.marginTopMm);
  pageView_->setGeometry(r.left, r.top, r.width, r.height);
  // raise keeps the picture stacked above the sheet and its shadow.
  pageView_->raise();
}

}  // namespace orv
