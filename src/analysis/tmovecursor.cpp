/*
 * Builds a tool window with a read-only time field, seven buttons and one row of swatch, value and
 * name per recorded channel, and leaves the cursor's logic to a ChartCursor that reaches the main
 * window's horizontal scrolling through the Scroll adapter. Each action, whether a button, an
 * arrow key or a mouse event on the image, calls into cursor_ and then ShowState, which copies the
 * cursor's time, rows, point mode and line position onto the controls. FormRedraw also fits the
 * bevel and the window height to the cursor's row count. Closing hides the line, resets the
 * image's pointer and emits closed.
 */
#include "analysis/tmovecursor.h"

// The cursor window: its controls, the painted names and values, and the buttons that move the
// line and the time window.

#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <utility>

#include "common/catalogue.h"
#include "lists/paramlist.h"
#include "ui/qpaintercanvas_qt.h"
#include "ui/services_qt.h"
#include "ui/stacking_qt.h"

namespace orv {

namespace {

// The least window width; ShowState widens the window for long names, up to kMaxWindowWidth.
constexpr int kWindowWidth = 214;
// The window grows for long names up to this width; beyond it a name loses its middle.
constexpr int kMaxWindowWidth = 420;
// Names start at this x, and ShowState derives both the window width and the name width from it.
constexpr int kNameLeft = 112;
constexpr int kButtonTop = 50;
constexpr int kButtonSize = 26;
constexpr int kBevelTop = 82;
// Rows start at kBevelTop + 4 and lie 22 pixels apart, so channel index 2 sits at y 82 + 4 + 44 =
// 130.
constexpr int kRowPitch = 22;
// The window's right edge lies at this x of the main window's client area.
constexpr int kAnchorX = 790;
// The window's top lies this many pixels below the scroll box's top on screen.
constexpr int kBelowBoxTop = 50;

QString Text(MsgKey key) {
  return ToQ(Msg(key));
}

// Numbered("Shape", 1) gives "Shape1"; the name is read as Latin-1.
QString Numbered(const char* name, int number) {
  return QString::fromLatin1(name) + QString::number(number);
}

// "Set cursor to point": an arrow pointing down onto a line.
QIcon PointerGlyph() {
  // A 16 x 16 transparent pixmap with a 2-pixel black vertical line and a filled dark blue
  // triangle whose tip is at (8, 8).
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(QPen(Qt::black, 2));
  p.drawLine(8, 1, 8, 15);
  p.setPen(QPen(Qt::darkBlue, 1));
  p.setBrush(Qt::darkBlue);
  const QPoint head[] = {{3, 2}, {13, 2}, {8, 8}};
  p.drawPolygon(head, 3);
  return QIcon(pm);
}

}  // namespace

// The main window's horizontal scroll position, as the cursor sees it.
class TMoveCursor::Scroll final : public CursorScroll {
 public:
  explicit Scroll(QScrollArea* box) : box_(box) {}
  int Position() const override { return box_->horizontalScrollBar()->value(); }
  void ScrollTo(int position) override { box_->horizontalScrollBar()->setValue(position); }

 private:
  // Scroll does not delete the scroll area it reads and moves.
  QScrollArea* box_;
};

// cursor_ is built with *scroll_, so scroll_ must be declared before cursor_ in the class for it
// to exist at that point.
TMoveCursor::TMoveCursor(Session& program, RecordedData& data, const ChartLayout& chart,
                         QScrollArea* box, QWidget* image, QWidget* line, QWidget* parent)
    : QWidget(parent, ToolWindowFlags()),
      program_(program),
      data_(data),
      chart_(chart),
      box_(box),
      image_(image),
      line_(line),
      scroll_(std::make_unique<Scroll>(box)),
      cursor_(std::make_unique<ChartCursor>(data, *scroll_, LocaleDecimalSeparator())) {
  setObjectName("MoveCursor");
  // Qt deletes the window after it closes, so no pointer to it may be used afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  BuildLayout();
  // BuildLayout must run first, because the buttons these connections use are created there.
  connect(r1_, &QToolButton::clicked, this, &TMoveCursor::MCursBtnR1Click);
  connect(l1_, &QToolButton::clicked, this, &TMoveCursor::MCursBtnL1Click);
  connect(r20_, &QToolButton::clicked, this, &TMoveCursor::MCursBtnR20Click);
  connect(l20_, &QToolButton::clicked, this, &TMoveCursor::MCursBtnL20Click);
  // Both window-shift buttons share one slot, and the bool chooses the direction.
  connect(winR_, &QToolButton::clicked, this, [this] { MCursorWinRClick(true); });
  connect(winL_, &QToolButton::clicked, this, [this] { MCursorWinRClick(false); });
  connect(putCursor_, &QToolButton::clicked, this, &TMoveCursor::PutCursorClick);
  SetCaptions();
}

TMoveCursor::~TMoveCursor() = default;

QToolButton* TMoveCursor::AddButton(const char* name, int x) {
  auto* b = new QToolButton(this);
  b->setObjectName(name);
  b->setGeometry(x, kButtonTop, kButtonSize, kButtonSize);
  b->setAutoRaise(true);
  return b;
}

void TMoveCursor::BuildLayout() {
  label2_ = new QLabel(this);
  label2_->setObjectName("Label2");
  label2_->setGeometry(12, 4, 120, 16);
  timeEdit_ = new QLineEdit(this);
  timeEdit_->setObjectName("TimeEdit");
  timeEdit_->setReadOnly(true);
  timeEdit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  timeEdit_->setGeometry(12, 21, 110, 22);
  label1_ = new QLabel(this);
  label1_->setObjectName("Label1");
  label1_->setGeometry(128, 24, 60, 16);

  // Left to right: shift the window left, 20 left, 1 left, point, 1 right, 20 right, shift right.
  const int x0 = 8;
  // With a pitch of 28, the buttons lie at x 8, 36, 64, 92, 120, 148 and 176, so the last one ends
  // at 202, inside the 214-pixel window.
  const int pitch = kButtonSize + 2;
  winL_ = AddButton("MCursorWinL", x0);
  l20_ = AddButton("MCursBtnL20", x0 + pitch);
  l1_ = AddButton("MCursBtnL1", x0 + 2 * pitch);
  putCursor_ = AddButton("PutCursorBtn", x0 + 3 * pitch);
  r1_ = AddButton("MCursBtnR1", x0 + 4 * pitch);
  r20_ = AddButton("MCursBtnR20", x0 + 5 * pitch);
  winR_ = AddButton("MCursorWinR", x0 + 6 * pitch);
  QStyle* st = style();
  winL_->setIcon(st->standardIcon(QStyle::SP_MediaSkipBackward));
  l20_->setIcon(st->standardIcon(QStyle::SP_MediaSeekBackward));
  l1_->setIcon(st->standardIcon(QStyle::SP_ArrowLeft));
  putCursor_->setIcon(PointerGlyph());
  // The check mark is set again from the cursor's point mode by ShowState after every action, so
  // it does not simply follow the clicks.
  putCursor_->setCheckable(true);
  r1_->setIcon(st->standardIcon(QStyle::SP_ArrowRight));
  r20_->setIcon(st->standardIcon(QStyle::SP_MediaSeekForward));
  winR_->setIcon(st->standardIcon(QStyle::SP_MediaSkipForward));

  bevel_ = new QFrame(this);
  bevel_->setObjectName("Bevel1");
  bevel_->setFrameShape(QFrame::Box);
  bevel_->setFrameShadow(QFrame::Sunken);
  // The bevel is first sized for every channel; FormRedraw shrinks it to the cursor's row count.
  bevel_->setGeometry(4, kBevelTop, kWindowWidth - 8,
                      CursorPanel(kRecordedChannels, 0).bevelHeight);

  for (int i = 0; i < kRecordedChannels; ++i) {
    Row& r = rows_[static_cast<std::size_t>(i)];
    const int y = kBevelTop + 4 + i * kRowPitch;
    r.shape = new QFrame(this);
    r.shape->setObjectName(Numbered("Shape", i + 1));
    r.shape->setFrameShape(QFrame::Box);
    r.shape->setAutoFillBackground(true);
    r.shape->setGeometry(10, y, 14, kCursorSwatchHeight);
    r.value = new QLineEdit(this);
    r.value->setObjectName(Numbered("MaskEdit", i + 1));
    r.value->setReadOnly(true);
    r.value->setFrame(false);
    r.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A fixed aqua field with black text, whatever the style's palette.
    r.value->setStyleSheet("QLineEdit { background: aqua; color: black; }");
    r.value->setGeometry(28, y, 78, kCursorSwatchHeight);
    r.name = new QLabel(this);
    r.name->setObjectName(Numbered("Label", i + 3));
    r.name->setGeometry(kNameLeft, y + 2, kWindowWidth - kNameLeft - 8, 17);
  }

  // Key preview: the arrow keys move the cursor whichever control has the focus.
  for (QWidget* child : findChildren<QWidget*>())
    child->installEventFilter(this);
  // The first height holds all channels, until FormRedraw fits it to the rows shown.
  setFixedSize(kWindowWidth, CursorPanel(kRecordedChannels, kBevelTop).windowHeight);
}

void TMoveCursor::SetCaptions() {
  setWindowTitle(Text(msgTitleCursor));
  label1_->setText(Text(msgCursorSec));
  label2_->setText(Text(msgCursorLogTime));
  const std::pair<QToolButton*, MsgKey> hints[] = {
      {r1_, msgHintCursorRight1},    {l1_, msgHintCursorLeft1}, {r20_, msgHintCursorRight20},
      {l20_, msgHintCursorLeft20},   {winR_, msgHintViewRight}, {winL_, msgHintViewLeft},
      {putCursor_, msgHintSetCursor}};
  for (const auto& [button, hint] : hints)
    button->setToolTip(Text(hint));
}

// ---- Showing ----

void TMoveCursor::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Show events from the window system, such as a restore, skip FormShow, so the window is placed
  // and rebuilt only when the program shows it.
  if (!event->spontaneous()) FormShow();
}

void TMoveCursor::FormShow() {
  SetCaptions();
  // Beside the chart, its right edge near x 790 of the main window, below the scroll box's top.
  QWidget* main = box_->window();
  // The anchor is clamped to the main window's width: in a main window 600 pixels wide, the right
  // edge goes to x 600.
  const int anchorX = std::min(kAnchorX, main->width());
  const QPoint right = main->mapToGlobal(QPoint(anchorX, 0));
  const QPoint boxTop = box_->mapToGlobal(QPoint(0, 0));
  // frameGeometry includes the window frame, so the outer right edge meets the anchor.
  move(right.x() - frameGeometry().width(), boxTop.y() + kBelowBoxTop);
  FormRedraw();
}

CursorFrame TMoveCursor::Frame() const {
  CursorFrame f;
  f.plotLeft = chart_.PlotLeft;
  f.plotRight = chart_.PlotRight;
  f.imageWidth = image_->width();
  f.boxClientWidth = chart_.BoxClientWidth;
  f.graphMode = program_.settings.graphMode;
  return f;
}

void TMoveCursor::FormRedraw() {
  cursor_->FormRedraw(Frame());
  const CursorPanelSize size = CursorPanel(cursor_->RowCount(), kBevelTop);
  bevel_->resize(bevel_->width(), size.bevelHeight);
  // Only the height is fixed here; ShowState may then change the width.
  setFixedSize(width(), size.windowHeight);
  ShowState();
}

void TMoveCursor::FormPaint() {
  cursor_->FormPaint();
  ShowState();
}

QString TMoveCursor::NameText(int row) const {
  const CursorRow& m = cursor_->Rows()[static_cast<std::size_t>(row)];
  // A row without a name gives empty text and adds no width.
  if (m.name.empty()) return {};
  const std::string& unit =
      UnitText(data_.header.Channels[static_cast<std::size_t>(row)], program_.settings.units);
  QString text = FromAnsi(m.name);
  // The unit follows in brackets, as in "Speed [km/h]"; no brackets are added when the unit is
  // empty.
  if (!unit.empty()) text += QStringLiteral(" [") + FromAnsi(unit) + QLatin1Char(']');
  return text;
}

void TMoveCursor::ShowState() {
  timeEdit_->setText(ToQ(cursor_->TimeText()));
  const auto& rows = cursor_->Rows();
  // The whole name and its unit: the window widens for the longest, up to a limit.
  std::array<QString, kRecordedChannels> names;
  int widest = 0;
  for (int i = 0; i < kRecordedChannels; ++i) {
    names[static_cast<std::size_t>(i)] = NameText(i);
    const QFontMetrics metrics(rows_[static_cast<std::size_t>(i)].name->font());
    widest = std::max(widest, metrics.horizontalAdvance(names[static_cast<std::size_t>(i)]));
  }
  // For a widest name of 250 pixels, the width is 112 + 250 + 12 = 374 and the name width is 374 -
  // 120 = 254; for a widest name of 50, the 174 is raised to 214.
  const int windowWidth = std::clamp(kNameLeft + widest + 12, kWindowWidth, kMaxWindowWidth);
  const int nameWidth = windowWidth - kNameLeft - 8;
  // Resizes only when the width changes, so repeated calls with the same names leave the geometry
  // alone.
  if (windowWidth != width()) {
    setFixedSize(windowWidth, height());
    bevel_->resize(windowWidth - 8, bevel_->height());
  }
  for (int i = 0; i < kRecordedChannels; ++i) {
    const CursorRow& m = rows[static_cast<std::size_t>(i)];
    Row& r = rows_[static_cast<std::size_t>(i)];
    r.shape->setVisible(m.visible);
    r.value->setVisible(m.visible);
    r.name->setVisible(m.visible);
    if (!m.visible) continue;
    QPalette pal = r.shape->palette();
    pal.setColor(QPalette::Window, ToQColor(m.color));
    r.shape->setPalette(pal);
    const QString& name = names[static_cast<std::size_t>(i)];
    r.name->resize(nameWidth, r.name->height());
    // A name too long for the width loses its middle, and the tooltip keeps the whole text.
    r.name->setText(QFontMetrics(r.name->font()).elidedText(name, Qt::ElideMiddle, nameWidth));
    r.name->setToolTip(name);
    r.value->setText(ToQ(cursor_->ValueText(i)));
  }
  putCursor_->setChecked(cursor_->PointMode());
  // The line moves only horizontally and keeps its y.
  line_->move(cursor_->LineX(), line_->y());
}

// ---- Moving ----

void TMoveCursor::MoveCursor(int step) {
  cursor_->MoveBy(step);
  ShowState();
}

void TMoveCursor::PutCursorClick() {
  cursor_->PutCursor();
  SetImagePointer(Qt::SplitHCursor);
  ShowState();
}

void TMoveCursor::MCursorWinRClick(bool right) {
  ShiftTimeWindow(data_.view, data_.header.Duration, right);
  FormRedraw();
  emit windowShifted();
}

void TMoveCursor::ImageMouseDown(int x) {
  cursor_->MouseDown(x);
  // The pointer changes only when the press started a drag.
  if (cursor_->DragMode()) SetImagePointer(Qt::SizeHorCursor);
  ShowState();
}

void TMoveCursor::ImageMouseMove(int x) {
  // Moves without a drag in progress change nothing.
  if (!cursor_->DragMode()) return;
  cursor_->MouseMove(x);
  ShowState();
}

void TMoveCursor::ImageMouseUp() {
  cursor_->MouseUp();
  image_->unsetCursor();
}

void TMoveCursor::SetImagePointer(Qt::CursorShape shape) {
  image_->setCursor(shape);
}

// ---- Keys and closing ----

bool TMoveCursor::ArrowKey(const QKeyEvent& key) {
  if (key.key() != Qt::Key_Left && key.key() != Qt::Key_Right) return false;
  // Each step from CursorArrowSteps is applied as its own move, with ShowState after each one.
  for (int step :
       CursorArrowSteps(key.key() == Qt::Key_Right, key.modifiers().testFlag(Qt::ControlModifier)))
    MoveCursor(step);
  return true;
}

void TMoveCursor::keyPressEvent(QKeyEvent* event) {
  // Other keys go on to the base class.
  if (!ArrowKey(*event)) QWidget::keyPressEvent(event);
}

bool TMoveCursor::eventFilter(QObject* watched, QEvent* event) {
  // An arrow key press in any child is consumed here; other keys make ArrowKey return false, so
  // they reach the child as usual.
  if (event->type() == QEvent::KeyPress) return ArrowKey(*static_cast<QKeyEvent*>(event));
  return QWidget::eventFilter(watched, event);
}

void TMoveCursor::closeEvent(QCloseEvent* event) {
  // closeEvent can arrive more than once; the cleanup and the closed signal happen only on the
  // first.
  if (!closing_) {
    closing_ = true;
    cursor_->Close();
    line_->hide();
    image_->unsetCursor();
    emit closed();
  }
  // Closing is always accepted.
  event->accept();
}

}  // namespace orv
