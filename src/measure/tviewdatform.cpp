#include "measure/tviewdatform.h"

// The live view window: the current values as a list or a moving graph, their limit status,
// and the redraw when it is resized.

#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QStatusBar>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "base/picture.h"
#include "ecu/session.h"
#include "measure/livegraph.h"
#include "measure/measurerun.h"
#include "ui/imagecontrol_qt.h"
#include "ui/qpaintercanvas_qt.h"
#include "ui/services_qt.h"
#include "ui/stacking_qt.h"

namespace orv {
namespace {

constexpr int kRows = kGraphSlots;
constexpr int kRowPitch = 24;
constexpr int kRowTop = 8;
constexpr int kRowHeight = 21;

// The names of the list controls, row by row.
constexpr std::array<const char*, kRows> kNameLabels = {
    "Label35", "Label34", "Label45", "Label46", "Label47", "Label48", "Label49", "Label50",
    "Label51", "Label52", "Label53", "Label54", "Label55", "Label56", "Label57"};

QString Numbered(const char* prefix, int n) {
  return QString::fromLatin1(prefix) + QString::number(n);
}

void SetColours(QWidget* w, QColor text, QColor back, QPalette::ColorRole backRole) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Text, text);
  p.setColor(backRole, back);
  w->setPalette(p);
}

// The status as the limitation text needs it; a value beyond an int means every bit.
int StatusOf(double value) {
  if (std::isnan(value)) return 0;
  const double t = std::trunc(value);
  if (t >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (t <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(t);
}

// Sets a text only when it differs: a line edit lays out and repaints even the same text.
void SetChangedText(QLineEdit* edit, const QString& text) {
  if (edit->text() != text) edit->setText(text);
}

// The chosen channels, never more than the list's slots.
int ChannelCountOf(const Session& program) {
  return std::clamp(program.settings.channelCount, 0, kRows);
}

}  // namespace

struct TViewDatForm::Impl {
  QFrame* shape1 = nullptr;
  std::array<QLabel*, kRows> designation{};
  std::array<QLabel*, kRows> name{};
  std::array<QLineEdit*, kRows> value{};
  std::array<QLabel*, kRows> unit{};
  std::array<QLabel*, kRows> valueLabel{};
  ImageControl* image = nullptr;
  QStatusBar* statusBar = nullptr;
  QLabel* statusPanel0 = nullptr;
  int statusHeight = 20;

  LiveGraph graph;
  // The status the status line shows, none before the first sample with one.
  std::optional<int> shownStatus;
  bool graphMode = false;
  bool storeSize = false;  // a resize in graph mode stores the window size
  bool closingByOwner = false;
};

TViewDatForm::TViewDatForm(Session& program, QWidget* parent)
    // A tool window of the measurement window: above it and the main window, below their dialogs.
    : QWidget(parent, ToolWindowFlags()), d_(new Impl), program_(program) {
  setObjectName("ViewDatForm");
  Impl& d = *d_;

  d.shape1 = new QFrame(this);
  d.shape1->setObjectName("Shape1");
  d.shape1->setAutoFillBackground(true);
  SetColours(d.shape1, Qt::yellow, QColor(0, 0, 128), QPalette::Window);
  d.shape1->setGeometry(1, 1, kLivePanelWidth, kLivePanelHeight);

  for (int i = 0; i < kRows; ++i) {
    const int y = kRowTop + kRowPitch * i;
    d.designation[i] = new QLabel(d.shape1);
    d.designation[i]->setObjectName(Numbered("Label", i + 1));
    d.designation[i]->setGeometry(8, y, 60, kRowHeight);
    d.name[i] = new QLabel(d.shape1);
    d.name[i]->setObjectName(kNameLabels[i]);
    d.name[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    d.name[i]->setGeometry(70, y, 170, kRowHeight);
    d.value[i] = new QLineEdit(d.shape1);
    d.value[i]->setObjectName(Numbered("MaskEdit", i + 1));
    d.value[i]->setReadOnly(true);
    d.value[i]->setFocusPolicy(Qt::NoFocus);
    d.value[i]->setAlignment(Qt::AlignRight);
    SetColours(d.value[i], Qt::blue, QColor(192, 220, 192), QPalette::Base);
    d.value[i]->setGeometry(246, y, 90, kRowHeight);
    d.unit[i] = new QLabel(d.shape1);
    d.unit[i]->setObjectName(Numbered("Label", 16 + i));
    d.unit[i]->setGeometry(342, y, 105, kRowHeight);
    SetColours(d.unit[i], Qt::cyan, QColor(0, 0, 128), QPalette::Window);
  }

  d.image = new ImageControl(this);
  d.image->setObjectName("ViewImage");
  d.image->setGeometry(1, 1, kLivePanelWidth, kLivePanelHeight);
  d.image->SetBitmapSize(d.image->size());
  d.image->hide();

  // The value labels ride above the image at the curve ends.
  for (int i = 0; i < kRows; ++i) {
    d.valueLabel[i] = new QLabel(this);
    d.valueLabel[i]->setObjectName(Numbered("Label", 60 + i));
    d.valueLabel[i]->hide();
  }

  d.statusBar = new QStatusBar(this);
  d.statusBar->setObjectName("StatusBar1");
  d.statusBar->setSizeGripEnabled(false);
  d.statusPanel0 = new QLabel(d.statusBar);
  d.statusPanel0->setObjectName("StatusPanel0");
  d.statusBar->addWidget(d.statusPanel0, 1);
  d.statusHeight = std::max(d.statusBar->sizeHint().height(), 16);

  setFixedSize(kLivePanelWidth + 2, kLivePanelHeight + 2 + d.statusHeight);
  d.statusBar->setGeometry(0, height() - d.statusHeight, width(), d.statusHeight);
}

TViewDatForm::~TViewDatForm() {
  delete d_;
}

void TViewDatForm::FormShow() {
  Impl& d = *d_;
  move(program_.settings.liveViewLeft, program_.settings.liveViewTop);
  d.storeSize = true;
  d.graph = LiveGraph{};  // forgets the previous points
  const int n = ChannelCountOf(program_);
  for (int i = 0; i < kRows; ++i) {
    const bool used = i < n;
    d.designation[i]->setVisible(used);
    d.name[i]->setVisible(used);
    d.value[i]->setVisible(used);
    d.unit[i]->setVisible(used);
    d.valueLabel[i]->hide();
  }
  ShowLabel();
  ChangeView();
}

void TViewDatForm::ShowLabel() {
  Impl& d = *d_;
  d.shownStatus.reset();  // a list loaded again may word the status anew
  const int n = ChannelCountOf(program_);
  for (int i = 0; i < n; ++i) {
    const TDataClass& c = program_.paramList.channels[static_cast<std::size_t>(i)];
    d.designation[i]->setText(FromAnsi(c.Label));
    // The whole name where it fits; a longer one loses its middle and the tooltip holds it.
    const QString name = FromAnsi(c.Name);
    d.name[i]->setText(
        QFontMetrics(d.name[i]->font()).elidedText(name, Qt::ElideMiddle, d.name[i]->width()));
    d.name[i]->setToolTip(name);
    d.unit[i]->setText(FromAnsi(UnitText(c, program_.settings.units)));
  }
}

void TViewDatForm::ChangeView() {
  Impl& d = *d_;
  for (QLabel* l : d.valueLabel)
    l->hide();
  d.graphMode = program_.settings.liveViewGraphOn;
  const int n = ChannelCountOf(program_);
  if (d.graphMode) {
    d.shape1->hide();
    d.image->show();
    setMinimumSize(kLiveMinWidth, kLiveMinHeight);
    setMaximumSize(kLiveMaxWidth, kLiveMaxHeight);
    // The stored graph size is applied without being stored on the way; what the window
    // finally got is stored.
    d.storeSize = false;
    const LiveSize s =
        ClampLiveGraphSize(program_.settings.liveViewWidth, program_.settings.liveViewHeight);
    resize(s.width, s.height);
    d.storeSize = true;
    program_.settings.liveViewWidth = width();
    program_.settings.liveViewHeight = height();
    for (int i = 0; i < n; ++i) {
      d.designation[i]->hide();
      d.name[i]->hide();
      d.value[i]->hide();
      d.unit[i]->hide();
    }
  } else {
    d.shape1->show();
    d.image->hide();
    setFixedSize(kLivePanelWidth + 2, kLivePanelHeight + 2 + d.statusHeight);
    for (int i = 0; i < n; ++i) {
      d.designation[i]->show();
      d.name[i]->show();
      d.value[i]->show();
      d.unit[i]->show();
    }
  }
  // Lays out and, in graph mode, draws the grid.
  QResizeEvent e(size(), size());
  resizeEvent(&e);
}

void TViewDatForm::StartDraw() {
  Impl& d = *d_;
  const int n = ChannelCountOf(program_);
  const std::span<const TDataClass> channels(program_.paramList.channels.data(),
                                             static_cast<std::size_t>(n));
  const TSetClass& set = program_.paramList.graphSet;
  d.graph.SetChannels(LiveChannels(set, channels, n, program_.settings.units));
  QImage& bitmap = d.image->Bitmap();
  if (bitmap.size() != d.image->size()) d.image->SetBitmapSize(d.image->size());
  {
    QPainter painter(&bitmap);
    QPainterCanvas canvas(painter);
    d.graph.StartDraw(canvas, bitmap.width(), bitmap.height());
  }
  d.image->update();
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(std::max(d.graph.Geometry().fontSize, 1));
  for (int i = 0; i < n; ++i) {
    if (set.Select[i] == 0) continue;
    d.valueLabel[i]->setFont(font);
    SetColours(d.valueLabel[i], ToQColor(set.Color[i]), Qt::white, QPalette::Window);
  }
}

void TViewDatForm::Draw(const MeasureRun& run) {
  if (run.Stalled()) return;
  const LimitationMark mark = run.Limitation();
  ShowValues(run.Values(), mark.present ? mark.index : -1);
}

void TViewDatForm::ShowValues(std::span<const double> values, int limitIndex) {
  Impl& d = *d_;
  const std::size_t n = std::min(values.size(), static_cast<std::size_t>(ChannelCountOf(program_)));
  const char sep = LocaleDecimalSeparator();
  for (std::size_t i = 0; i < n; ++i) {
    if (!d.graphMode) SetChangedText(d.value[i], ToQ(FormatPicture(values[i], "###0.00", sep)));
    if (limitIndex == static_cast<int>(i)) {
      // The text is built again only when the status changed.
      const int status = StatusOf(values[i]);
      if (d.shownStatus != status) ShowLimStatus(status);
    }
  }
  if (!d.graphMode) return;

  LiveGraph::Sample sample;
  {
    QPainter painter(&d.image->Bitmap());
    QPainterCanvas canvas(painter);
    sample = d.graph.DrawSample(canvas, values.first(n));
  }
  // Only what this sample painted goes to the screen.
  if (!sample.dirty.Empty())
    d.image->update(QRect(QPoint(sample.dirty.x1, sample.dirty.y1),
                          QPoint(sample.dirty.x2 - 1, sample.dirty.y2 - 1)));
  const auto& channels = d.graph.Channels();
  for (std::size_t i = 0; i < channels.size() && i < n; ++i) {
    if (!channels[i].selected) continue;
    QLabel* label = d.valueLabel[i];
    // A label that keeps its text keeps its size; one that keeps its place is not repainted.
    const QString text = ToQ(FormatPicture(values[i], "###0.00", sep));
    if (label->text() != text) {
      label->setText(text);
      label->adjustSize();
    }
    const LiveLabelSpot spot = d.graph.LabelSpot(static_cast<int>(i));
    const QPoint to(d.image->x() + spot.right - label->width(),
                    d.image->y() + spot.bottom - label->height());
    if (label->pos() != to) label->move(to);
    if (sample.firstColumn) label->show();
  }
}

void TViewDatForm::Redraw() {
  Impl& d = *d_;
  if (d.graphMode) {
    QPainter painter(&d.image->Bitmap());
    QPainterCanvas canvas(painter);
    d.graph.Redraw(canvas);
  }
  // The window's own update leaves the controls over it as they are.
  update();
  for (QWidget* w : findChildren<QWidget*>())
    if (w->isVisible()) w->update();
}

void TViewDatForm::ShowLimStatus(int status) {
  d_->shownStatus = status;
  d_->statusPanel0->setText(FromAnsi(LimitationText(status, program_.paramList)));
}

void TViewDatForm::CloseFromOwner() {
  d_->closingByOwner = true;
  program_.settings.liveViewLeft = x();
  program_.settings.liveViewTop = y();
  close();
}

void TViewDatForm::closeEvent(QCloseEvent* event) {
  program_.settings.liveViewLeft = x();
  program_.settings.liveViewTop = y();
  event->accept();
  // Nothing of this object is touched after the signal: the owner may free the view.
  if (!d_->closingByOwner) emit closedByUser();
}

void TViewDatForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Impl& d = *d_;
  const int w = width();
  const int h = height();
  d.statusBar->setGeometry(0, h - d.statusHeight, w, d.statusHeight);
  if (!d.graphMode) {
    d.image->setGeometry(1, 1, kLivePanelWidth, kLivePanelHeight);
    return;
  }
  d.image->setGeometry(1, 1, std::max(w - 2, 1), std::max(h - d.statusHeight - 2, 1));
  if (d.storeSize) {
    program_.settings.liveViewWidth = w;
    program_.settings.liveViewHeight = h;
  }
  StartDraw();
}

}  // namespace orv
