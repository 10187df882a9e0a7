// The graphic setup's controls: the line sample and colour panel widgets, the layout of the
// fifteen rows, and how the model's rows appear on them.

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "analysis/tsetgraph.h"
#include "ui/services_qt.h"

namespace orv {

namespace {

// Colours keep red in the low byte and blue in the third; the top byte is ignored. 0x0000FF gives
// red and 0xFF0000 gives blue.
QColor FromBgr(std::int32_t color) {
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Styles 1 to 3 map to dashed, dotted and dash-dot; 0 and any other value draw solid.
Qt::PenStyle PenStyleOf(int style) {
  switch (style) {
    case 1:
      return Qt::DashLine;
    case 2:
      return Qt::DotLine;
    case 3:
      return Qt::DashDotLine;
    default:
      return Qt::SolidLine;
  }
}

// The rows stand 25 pixels apart.
constexpr int kRowHeight = 21;
constexpr int kRowSpacing = 4;

QString Numbered(const char* name, int number) {
  return QString::fromLatin1(name) + QString::number(number);
}

// Scale fields MaskEdit15..MaskEdit28 and MaskEdit47, displacement fields MaskEdit29..MaskEdit42
// and MaskEdit51.
int ScaleEditNumber(int row) {
  // Row 3 gives MaskEdit18 and row 13 gives MaskEdit28; the fifteenth row, 14, jumps to MaskEdit47
  // (and to MaskEdit51 below).
  return row < 14 ? 15 + row : 47;
}
int DisplEditNumber(int row) {
  return row < 14 ? 29 + row : 51;
}

// Writing only when the text differs keeps the cursor and selection of a field being typed in,
// since setText would move the cursor to the end.
void SetTextKeepingCursor(QLineEdit* edit, const QString& text) {
  if (edit->text() != text) edit->setText(text);
}

}  // namespace

// ---- Line sample and colour panel ----

TGraphLineSample::TGraphLineSample(QWidget* parent) : QWidget(parent) {
  setFixedSize(60, kRowHeight);
  setCursor(Qt::PointingHandCursor);
}

void TGraphLineSample::SetPen(int style, std::int32_t color) {
  // An unchanged pen skips the repaint.
  if (style == style_ && color == color_) return;
  style_ = style;
  color_ = color;
  update();
}

void TGraphLineSample::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QPen pen(FromBgr(color_));
  pen.setStyle(PenStyleOf(style_));
  p.setPen(pen);
  const int y = height() / 2;
  // The line is inset 4 pixels at each end: across the 60-pixel sample it runs from x 4 to x 55,
  // at y 10 of the 21-pixel height.
  p.drawLine(4, y, width() - 5, y);
}

void TGraphLineSample::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && onMouseDown) onMouseDown();
}

TColorPanel::TColorPanel(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Sunken);
  setAutoFillBackground(true);
  setFixedSize(40, kRowHeight);
  // color_ starts at -1, so this first SetColor(0) passes the equality check and paints the panel
  // black.
  SetColor(0);
}

void TColorPanel::SetColor(std::int32_t color) {
  if (color == color_) return;
  color_ = color;
  QPalette pal = palette();
  pal.setColor(QPalette::Window, FromBgr(color));
  // The disabled palette gets the same colour, so a row that is not editable still shows its
  // colour.
  pal.setColor(QPalette::Disabled, QPalette::Window, FromBgr(color));
  setPalette(pal);
}

void TColorPanel::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && onDoubleClick) onDoubleClick();
}

// ---- Layout ----

void TSetGraph::BuildRow(int row) {
  auto& r = rows_[static_cast<std::size_t>(row)];
  r.caption = new QLabel(this);
  // Object names count controls from 1, and captions start at Label12 after the headings: row 0 is
  // Label12 and row 14 is Label26.
  r.caption->setObjectName(Numbered("Label", 12 + row));
  r.check = new QCheckBox(this);
  r.check->setObjectName(Numbered("CheckBox", 1 + row));
  r.axis = new QToolButton(this);
  r.axis->setObjectName(Numbered("SpeedButton", 1 + row));
  r.axis->setCheckable(true);
  r.axis->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  r.axis->setFixedSize(kRowHeight + 4, kRowHeight);

  // Up to one digit, one character that is normally the decimal separator, two digits.
  static const QRegularExpression scalePattern(QStringLiteral("[0-9]?[0-9.,]?[0-9]{0,2}"));
  r.scale = new QLineEdit(this);
  r.scale->setObjectName(Numbered("MaskEdit", ScaleEditNumber(row)));
  r.scale->setValidator(new QRegularExpressionValidator(scalePattern, r.scale));
  r.scale->setFixedWidth(52);
  r.scale->setAlignment(Qt::AlignRight);
  // An optional sign or digit, then up to four digits.
  static const QRegularExpression displPattern(QStringLiteral("[-+0-9]?[0-9]{0,4}"));
  r.displ = new QLineEdit(this);
  r.displ->setObjectName(Numbered("MaskEdit", DisplEditNumber(row)));
  r.displ->setValidator(new QRegularExpressionValidator(displPattern, r.displ));
  // The displacement field is further limited to kDisplFieldChars characters.
  r.displ->setMaxLength(kDisplFieldChars);
  r.displ->setFixedWidth(52);
  r.displ->setAlignment(Qt::AlignRight);

  r.panel = new TColorPanel(this);
  r.panel->setObjectName(Numbered("Panel", 1 + row));
  r.shape = new TGraphLineSample(this);
  r.shape->setObjectName(Numbered("Shape", 1 + row));
  for (QWidget* w : std::initializer_list<QWidget*>{r.caption, r.check, r.scale, r.displ})
    w->setFixedHeight(kRowHeight);
}

void TSetGraph::BuildLayout() {
  menuBar_ = new QMenuBar(this);
  fileMenu_ = menuBar_->addMenu(QString());
  fileMenu_->setObjectName("FileMenu");
  fileOpenAction_ = fileMenu_->addAction(QString());
  fileOpenAction_->setObjectName("FileOpenMenu");
  fileSaveAction_ = fileMenu_->addAction(QString());
  fileSaveAction_->setObjectName("FileSaveMenu");
  linePopup_ = new QMenu(this);
  linePopup_->setObjectName("LinePopupMenu");

  for (std::size_t i = 0; i < headings_.size(); ++i) {
    headings_[i] = new QLabel(this);
    headings_[i]->setObjectName(Numbered("Label", static_cast<int>(i) + 1));
  }
  titleEdit_ = new QLineEdit(this);
  titleEdit_->setObjectName("GraphTitleEdit");
  // A graph set carries at most 255 title characters.
  titleEdit_->setMaxLength(static_cast<int>(kMaxGraphTitle));

  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(headings_[6]);  // Label7 "Title"
  titleRow->addWidget(titleEdit_, 1);

  auto* grid = new QGridLayout;
  grid->setVerticalSpacing(kRowSpacing);
  grid->setHorizontalSpacing(10);
  // Label1..Label6 head the caption, select, axis, scale, displacement and colour columns,
  // Label8 the line style.
  const int headingColumn[] = {0, 1, 2, 3, 4, 5, -1, 6};
  for (std::size_t i = 0; i < headings_.size(); ++i)
    if (headingColumn[i] >= 0) grid->addWidget(headings_[i], 0, headingColumn[i]);
  for (int k = 0; k < kGraphSlots; ++k) {
    BuildRow(k);
    const auto& r = rows_[static_cast<std::size_t>(k)];
    grid->addWidget(r.caption, k + 1, 0);
    grid->addWidget(r.check, k + 1, 1, Qt::AlignHCenter);
    grid->addWidget(r.axis, k + 1, 2, Qt::AlignHCenter);
    grid->addWidget(r.scale, k + 1, 3);
    grid->addWidget(r.displ, k + 1, 4);
    grid->addWidget(r.panel, k + 1, 5, Qt::AlignHCenter);
    grid->addWidget(r.shape, k + 1, 6);
  }
  oneDisplBox_ = new QCheckBox(this);
  oneDisplBox_->setObjectName("OneDisplCheckBox");
  // The "One for all" box sits under the displacement column and spans it, the colour column and
  // the line style column.
  grid->addWidget(oneDisplBox_, kGraphSlots + 1, 4, 1, 3);
  // The caption column takes all the spare width.
  grid->setColumnStretch(0, 1);

  okButton_ = new QPushButton(this);
  okButton_->setObjectName("BitBtn1");
  okButton_->setDefault(true);
  cancelButton_ = new QPushButton(this);
  cancelButton_->setObjectName("BitBtn2");
  defaultButton_ = new QPushButton(this);
  defaultButton_->setObjectName("DefaultBtn");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(defaultButton_);
  buttons->addStretch(1);
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);

  auto* main = new QVBoxLayout(this);
  main->setMenuBar(menuBar_);
  main->addLayout(titleRow);
  main->addLayout(grid);
  main->addLayout(buttons);
}

// ---- Model to controls ----

void TSetGraph::PushRows() {
  // pushing_ only guards the textChanged handlers; setChecked does not emit clicked, so the check
  // boxes and axis buttons need no guard.
  pushing_ = true;
  for (int k = 0; k < kGraphSlots; ++k) {
    const auto& m = setup_.Row(k);
    auto& r = rows_[static_cast<std::size_t>(k)];
    // Every control of the row follows the row's visibility except the displacement field, which
    // also needs displVisible.
    for (QWidget* w :
         std::initializer_list<QWidget*>{r.caption, r.check, r.axis, r.scale, r.panel, r.shape})
      w->setVisible(m.visible);
    r.displ->setVisible(m.visible && m.displVisible);
    if (!m.visible) continue;  // hidden rows keep whatever they showed
    r.check->setChecked(m.selected);
    r.axis->setChecked(m.axisDown);
    r.axis->setEnabled(m.axisEnabled);
    r.scale->setEnabled(m.editEnabled);
    r.displ->setEnabled(m.editEnabled);
    r.panel->setEnabled(m.editEnabled);
    SetTextKeepingCursor(r.scale, QString::fromStdString(m.scaleText));
    SetTextKeepingCursor(r.displ, QString::fromStdString(m.displText));
    r.panel->SetColor(m.color);
    r.shape->SetPen(m.lineStyle, m.color);
  }
  // The model's title is converted with FromAnsi, the reverse of the conversion applied when the
  // title is edited.
  SetTextKeepingCursor(titleEdit_, FromAnsi(setup_.Title()));
  oneDisplBox_->setChecked(setup_.OneForAll());
  pushing_ = false;
}

}  // namespace orv
