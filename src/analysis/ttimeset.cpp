/*
 * A modal dialog that edits the recording's time window through a TimeSelection model. Each field
 * edit, scroll move or channel choice goes to the model or the overview reader first. The Show
 * functions then write the model's text, marker positions and scroll values back onto the
 * controls, with the controls' signals blocked so that this write-back does not call the handlers
 * again. The chosen channel is stored in the caller's remembered int and drawn as the overview
 * bitmap. A text that is not a number is reported once per refused text.
 */
#include "analysis/ttimeset.h"

// The time selection window: its fields, scroll bars, channel list and overview, kept in step with
// the time selection's rules.

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include "common/catalogue.h"
#include "ui/imagecontrol_qt.h"
#include "ui/qpaintercanvas_qt.h"
#include "ui/services_qt.h"

namespace orv {

namespace {

// The marker lines stand over the overview from just below the image's top to its bottom.
constexpr int kMarkerTop = 4;
constexpr int kMarkerHeight = kOverviewImageHeight - kMarkerTop;
constexpr int kScrollTop = kOverviewImageHeight + 4;
constexpr int kScrollHeight = 17;
// The fields start below both scroll bars, each followed by a 4 px gap, plus 8 px more: kScrollTop
// + 2 * (17 + 4) + 8 = kScrollTop + 50.
constexpr int kFieldsTop = kScrollTop + 2 * (kScrollHeight + 4) + 8;
constexpr int kGroupLeft = kOverviewImageWidth + 8;
constexpr int kGroupWidth = 250;
constexpr int kDialogWidth = kGroupLeft + kGroupWidth + 8;
// There are 70 px below the fields' top: 22 for the fields, then the buttons from +32 to +60,
// leaving 10 px beneath them.
constexpr int kDialogHeight = kFieldsTop + 70;
// More items than this go into two columns.
constexpr int kItemsPerColumn = 8;

QFrame* MakeLine(QWidget* parent, const char* name, QFrame::Shape shape) {
  auto* line = new QFrame(parent);
  line->setObjectName(name);
  line->setFrameShape(shape);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

QScrollBar* MakeScrollBar(QWidget* parent, const char* name, int minimum, int top) {
  auto* bar = new QScrollBar(Qt::Horizontal, parent);
  bar->setObjectName(name);
  bar->setRange(minimum, kScrollMax);
  bar->setPageStep(10);
  bar->setSingleStep(1);
  // The bar lies under the overview's cells, so the scroll range is spread across the same pixels
  // as the markers.
  bar->setGeometry(kOverviewOrigin, top, kOverviewCells, kScrollHeight);
  return bar;
}

QLabel* MakeLabel(QWidget* parent, const char* name, int left) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setGeometry(left, kFieldsTop, 80, 22);
  return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int left) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setGeometry(left, kFieldsTop, 90, 22);
  return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, int left) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  button->setGeometry(left, kFieldsTop + 32, 100, 28);
  // Without auto-default, a focused Cancel button does not become the default, so Enter keeps
  // reaching OK through keyPressEvent.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

TTimeSet::TTimeSet(RecordedData& data, int& rememberedChannel, MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent),
      data_(data),
      remembered_(rememberedChannel),
      boxes_(boxes),
      selection_(data.view, data.header.Duration),
      separator_(LocaleDecimalSeparator()) {
  setObjectName("TimeSet");
  // A dialog border: a title and a close box, no resizing.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kDialogWidth, kDialogHeight);
  // The controls must exist before the connects below and before FormCreate fills them.
  BuildLayout();
  // Enter and leaving the field both finish the editing.
  connect(edit1_, &QLineEdit::editingFinished, this, &TTimeSet::ChangeDatStart);
  connect(edit2_, &QLineEdit::editingFinished, this, &TTimeSet::ChangeDatStop);
  // Typing forgets the field's refused text, so the same wrong text entered again is reported
  // again.
  connect(edit1_, &QLineEdit::textEdited, this, [this] { refusedStart_.reset(); });
  connect(edit2_, &QLineEdit::textEdited, this, [this] { refusedEnd_.reset(); });
  connect(scrollBar1_, &QScrollBar::valueChanged, this, &TTimeSet::TrackMovL);
  connect(scrollBar2_, &QScrollBar::valueChanged, this, &TTimeSet::TrackMovR);
  connect(radioItems_, &QButtonGroup::idClicked, this, &TTimeSet::ChanSelect);
  connect(bitBtn1_, &QPushButton::clicked, this, &TTimeSet::OKClick);
  connect(bitBtn2_, &QPushButton::clicked, this, &TTimeSet::CancelClick);
  FormCreate();
}

TTimeSet::~TTimeSet() {
  // The dialog's own destructor hides the window, and the focus leaving a field then reports
  // the field as finished: to a dialog whose own part is already gone.
  edit1_->disconnect(this);
  edit2_->disconnect(this);
}

void TTimeSet::BuildLayout() {
  imageTime_ = new ImageControl(this);
  imageTime_->setObjectName("ImageTime");
  imageTime_->setGeometry(0, 0, kOverviewImageWidth, kOverviewImageHeight);
  imageTime_->SetBitmapSize({kOverviewImageWidth, kOverviewImageHeight});
  bevel1_ = MakeLine(imageTime_, "Bevel1", QFrame::HLine);
  bevel1_->setGeometry(kOverviewOrigin, kOverviewBaseline, kOverviewCells, 2);
  timeLineL_ = MakeLine(imageTime_, "TimeLineL", QFrame::VLine);
  timeLineR_ = MakeLine(imageTime_, "TimeLineR", QFrame::VLine);

  scrollBar1_ = MakeScrollBar(this, "ScrollBar1", kStartScrollMin, kScrollTop);
  scrollBar2_ = MakeScrollBar(this, "ScrollBar2", kEndScrollMin, kScrollTop + kScrollHeight + 4);

  label1_ = MakeLabel(this, "Label1", kOverviewOrigin);
  edit1_ = MakeEdit(this, "Edit1", kOverviewOrigin + 80);
  label2_ = MakeLabel(this, "Label2", kOverviewOrigin + 176);
  label3_ = MakeLabel(this, "Label3", kOverviewOrigin + 260);
  edit2_ = MakeEdit(this, "Edit2", kOverviewOrigin + 340);
  label4_ = MakeLabel(this, "Label4", kOverviewOrigin + 436);
  label1_->setBuddy(edit1_);
  label3_->setBuddy(edit2_);

  radioGroup1_ = new QGroupBox(this);
  radioGroup1_->setObjectName("RadioGroup1");
  // The group runs from 4 px down to 4 px above the fields.
  radioGroup1_->setGeometry(kGroupLeft, 4, kGroupWidth, kFieldsTop - 8);
  radioItems_ = new QButtonGroup(radioGroup1_);
  radioItems_->setExclusive(true);

  // Both buttons are 100 px wide and aligned to the group's right edge, with a 10 px gap between
  // OK and Cancel.
  bitBtn1_ = MakeButton(this, "BitBtn1", kGroupLeft + kGroupWidth - 210);
  bitBtn1_->setDefault(true);
  bitBtn2_ = MakeButton(this, "BitBtn2", kGroupLeft + kGroupWidth - 100);
}

void TTimeSet::FillChannelList() {
  listChannels_ = OverviewChannels(data_.header);
  auto* grid = new QGridLayout(radioGroup1_);
  grid->setVerticalSpacing(2);
  const int count = static_cast<int>(listChannels_.size());
  // Worked example: 11 items give (11 + 1) / 2 = 6 rows, with items 0–5 in column 0 and 6–10 in
  // column 1. Eight or fewer items use 8 rows in a single column.
  const int rows = count > kItemsPerColumn ? (count + 1) / 2 : kItemsPerColumn;
  for (int item = 0; item < count; ++item) {
    const TDataClass& ch = data_.header.Channels[static_cast<std::size_t>(listChannels_[item])];
    auto* button = new QRadioButton(FromAnsi(OverviewItemText(ch)), radioGroup1_);
    // The button id is the list index, so idClicked hands ChanSelect an index into listChannels_.
    radioItems_->addButton(button, item);
    grid->addWidget(button, item % rows, item / rows);
  }
  // The stretch row after the last item takes up the spare height, keeping the buttons packed at
  // the top.
  grid->setRowStretch(rows, 1);
}

// ---- Handlers ----

void TTimeSet::FormCreate() {
  setWindowTitle(ToQ(Msg(msgTitleTimeSelection)));
  label1_->setText(ToQ(Msg(msgTsBeginning)));
  label2_->setText(ToQ(Msg(msgTsSec)));
  label3_->setText(ToQ(Msg(msgTsFinishing)));
  label4_->setText(ToQ(Msg(msgTsSec)));
  radioGroup1_->setTitle(ToQ(Msg(msgTsChannelSelect)));
  bitBtn1_->setText(ToQ(Msg(msgBtnOk)));
  bitBtn2_->setText(ToQ(Msg(msgBtnCancel)));

  FillChannelList();
  const int item = OverviewItemToSelect(remembered_, static_cast<int>(listChannels_.size()));
  if (item >= 0) {
    // setChecked does not emit idClicked, so the overview is drawn by the direct call below.
    radioItems_->button(item)->setChecked(true);
    ChanSelect(item);
  } else {
    ChanSelect(-1);  // an empty overview on its unsigned zero line
  }
  ShowEndText();
  ShowStartText();
  ShowMarkers();
}

void TTimeSet::ChangeDatStart() {
  CheckField(edit1_, true);
}

void TTimeSet::ChangeDatStop() {
  CheckField(edit2_, false);
}

// The field is first tested with ParseSeconds. Only a number then goes to the model, which decides
// the stored time; the field's text is rewritten from the model when EditStart or EditEnd returns
// true.
bool TTimeSet::CheckField(QLineEdit* edit, bool start) {
  const QString text = edit->text();
  const std::string typed = text.toStdString();
  std::optional<QString>& refused = start ? refusedStart_ : refusedEnd_;
  if (!ParseSeconds(typed, separator_)) {
    // The window stays as it was; the field keeps the text so that it can be corrected.
    if (refused != text) {
      refused = text;
      boxes_.Show(MsgFormat(msgTsNotANumber, {typed}), Msg(msgAppTitle), MsgStyle::Error);
    }
    // Focus and selection return to the bad text so the next keystroke replaces it.
    edit->setFocus();
    edit->selectAll();
    return false;
  }
  refused.reset();
  if (start ? selection_.EditStart(typed, separator_) : selection_.EditEnd(typed, separator_)) {
    if (start)
      ShowStartText();
    else
      ShowEndText();
  }
  // The markers and scroll bars are refreshed even when the field text is kept.
  ShowMarkers();
  return true;
}

void TTimeSet::TrackMovL() {
  // The model takes the slider position and derives the time. ShowMarkers then sets both bars back
  // with their signals blocked, so this handler does not run again.
  selection_.ScrollStart(scrollBar1_->value());
  ShowStartText();
  ShowMarkers();
}

void TTimeSet::TrackMovR() {
  selection_.ScrollEnd(scrollBar2_->value());
  ShowEndText();
  ShowMarkers();
}

void TTimeSet::ChanSelect(int item) {
  // A default Overview is drawn when no valid item is given, and its zeroLine places the baseline.
  Overview overview;
  if (item >= 0 && item < static_cast<int>(listChannels_.size())) {
    // Only a valid item is stored in the caller's int; -1 leaves the remembered channel unchanged.
    remembered_ = item;
    overview = ReadOverview(data_.header, listChannels_[static_cast<std::size_t>(item)]);
  }
  bevel1_->move(kOverviewOrigin, overview.zeroLine);
  {
    // The painter is scoped so that painting ends before the control is asked to repaint.
    QPainter painter(&imageTime_->Bitmap());
    QPainterCanvas canvas(painter);
    DrawOverview(canvas, overview, FromQColor(palette().color(QPalette::Button)));
    canvas.Flush();
  }
  imageTime_->update();
}

void TTimeSet::OKClick() {
  // The start first: an end typed together with it is then kept within the new start.
  const bool ok = CheckField(edit1_, true) && CheckField(edit2_, false);
  if (!ok) {
    // Pressing OK again says it again.
    refusedStart_.reset();
    refusedEnd_.reset();
    return;
  }
  accept();
}

void TTimeSet::CancelClick() {
  selection_.Cancel();
  reject();
}

void TTimeSet::keyPressEvent(QKeyEvent* event) {
  // Only a bare Esc cancels; any modifier passes the key on to the dialog.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    CancelClick();
    return;
  }
  // Enter reaches the dialog after the field it was typed in has checked its text: it is OK.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    OKClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TTimeSet::closeEvent(QCloseEvent* event) {
  // Nothing is said here: a text that is no number leaves its time as it was.
  if (ParseSeconds(edit1_->text().toStdString(), separator_)) CheckField(edit1_, true);
  if (ParseSeconds(edit2_->text().toStdString(), separator_)) CheckField(edit2_, false);
  QDialog::closeEvent(event);
}

// ---- Showing the model ----

void TTimeSet::ShowMarkers() {
  // The markers are 2 px wide, at the x positions the model computes.
  timeLineL_->setGeometry(selection_.MarkerL(), kMarkerTop, 2, kMarkerHeight);
  timeLineR_->setGeometry(selection_.MarkerR(), kMarkerTop, 2, kMarkerHeight);
  // The blockers last until the end of the function, covering both setValue calls.
  const QSignalBlocker block1(scrollBar1_);
  const QSignalBlocker block2(scrollBar2_);
  scrollBar1_->setValue(selection_.ScrollL());
  scrollBar2_->setValue(selection_.ScrollR());
}

void TTimeSet::ShowStartText() {
  // Blocked so that setting the model's text sends no signals from the field.
  const QSignalBlocker block(edit1_);
  edit1_->setText(ToQ(selection_.StartText(separator_)));
}

void TTimeSet::ShowEndText() {
  const QSignalBlocker block(edit2_);
  edit2_->setText(ToQ(selection_.EndText(separator_)));
}

}  // namespace orv
