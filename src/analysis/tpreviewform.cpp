/*
 * Builds the preview dialog: a white sheet, a sunken line and five binding-ring labels down its
 * left side, and an image control on which the chart is painted. Painting happens in PreviewDraw,
 * which event calls each time the window is activated. It refreshes the captions and copies the
 * ring picture. It then takes the page from the printer the session's dialogs service returns, or
 * a default page when there is none, and fits the chart layout with the settings' margins. Finally
 * it either draws the chart at the fit's scale and offset or, once per window, shows why the fit
 * was refused. Drawn reports which of the two happened last.
 */
#include "analysis/tpreviewform.h"

// The print preview window: the sheet with its binding rings and the chart drawn on it.

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "analysis/printlayout.h"
#include "base/printer.h"
#include "common/catalogue.h"
#include "ui/busycursor_qt.h"
#include "ui/imagecontrol_qt.h"
#include "ui/printpictures_qt.h"
#include "ui/qpaintercanvas_qt.h"
#include "ui/services_qt.h"

namespace orv {

namespace {

constexpr int kSheetWidth = 783;
constexpr int kSheetHeight = 481;
constexpr int kImageLeft = 40;
constexpr int kImageTop = 8;
constexpr int kRingWidth = 41;
constexpr int kRingHeight = 87;
// The ring tops stand 86 pixels apart and each ring is 87 high, so neighbouring rings overlap by
// one pixel; the last ends at 368 + 87 = 455, inside the 481-pixel sheet.
constexpr std::array<int, 5> kRingTops = {24, 110, 196, 282, 368};
constexpr int kButtonTop = kSheetHeight + 10;
constexpr int kDialogWidth = kImageLeft + kPreviewImageWidth + 10;
constexpr int kDialogHeight = kButtonTop + 40;

}  // namespace

TPreviewForm::TPreviewForm(Session& session, const RecordedData& data, const ChartLayout& layout,
                           const ChartStyle& style, QWidget* parent)
    : QDialog(parent), session_(session), data_(data), layout_(layout), style_(style) {
  setObjectName("PreviewForm");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kDialogWidth, kDialogHeight);
  setWindowTitle(ToQ(Msg(msgTitlePreview)));
  BuildLayout();
  connect(closeBtn_, &QPushButton::clicked, this, &TPreviewForm::CloseClick);
}

void TPreviewForm::BuildLayout() {
  shape1_ = new QFrame(this);
  shape1_->setObjectName("Shape1");
  shape1_->setGeometry(0, 0, kSheetWidth, kSheetHeight);
  shape1_->setStyleSheet("background-color: white; border: 1px solid black;");
  bevel1_ = new QFrame(this);
  bevel1_->setObjectName("Bevel1");
  bevel1_->setFrameShape(QFrame::VLine);
  bevel1_->setFrameShadow(QFrame::Sunken);
  // The line runs down the middle of the ring column: 41 / 2 - 1 = 19, three pixels wide.
  bevel1_->setGeometry(kRingWidth / 2 - 1, 0, 3, kSheetHeight);
  image1_ = new ImageControl(this);
  image1_->setObjectName("Image1");
  image1_->setGeometry(kImageLeft, kImageTop, kPreviewImageWidth, kPreviewImageHeight);
  image1_->SetBitmapSize({kPreviewImageWidth, kPreviewImageHeight});
  for (std::size_t i = 0; i < rings_.size(); ++i) {
    auto* ring = new QLabel(this);
    ring->setObjectName(QString("Image%1").arg(i + 2));
    ring->setGeometry(0, kRingTops[i], kRingWidth, kRingHeight);
    rings_[i] = ring;
  }
  // Image2 carries the picture; the others get a copy of it when the page is drawn.
  rings_[0]->setPixmap(BindingRingPicture({kRingWidth, kRingHeight}));
  closeBtn_ = new QPushButton(this);
  closeBtn_->setObjectName("CloseBtn");
  closeBtn_->setGeometry(kDialogWidth - 110, kButtonTop, 100, 30);
  closeBtn_->setDefault(true);
}

bool TPreviewForm::event(QEvent* e) {
  // The base class handles the event first; the draw follows on WindowActivate, so the preview is
  // redrawn each time the window becomes active, not only when first shown.
  const bool handled = QDialog::event(e);
  if (e->type() == QEvent::WindowActivate) PreviewDraw();
  return handled;
}

void TPreviewForm::PreviewDraw() {
  setWindowTitle(ToQ(Msg(msgTitlePreview)));
  closeBtn_->setText(ToQ(Msg(msgBtnClose)));
  // Rings 1 to 4 take a copy of the first ring's picture on every draw.
  for (std::size_t i = 1; i < rings_.size(); ++i)
    rings_[i]->setPixmap(rings_[0]->pixmap());

  const Settings& s = session_.settings;
  // The sheet has the paper and orientation printing will use.
  PrinterPage page = kDefaultPreviewPage;
  // With no printer from the dialogs service, the default preview page is kept.
  if (Printer* printer = session_.services.dialogs.SetUpPrinter())
    page = {printer->DpiX(), printer->DpiY(), printer->PageWidth(), printer->PageHeight()};
  const PreviewSheet sheet = PreviewSheetOf(page, image1_->width(), image1_->height());
  const PageFit fit = PreviewFit(PageOf(layout_, s.marginLeftMm, s.marginTopMm), page,
                                 image1_->width(), image1_->height());
  image1_->SetBitmapSize({kPreviewImageWidth, kPreviewImageHeight});
  {
    // Around the sheet the image stays grey, so a portrait page shows as one.
    QPainter painter(&image1_->Bitmap());
    painter.fillRect(image1_->Bitmap().rect(), QColor(0xC0, 0xC0, 0xC0));
    painter.fillRect(QRect(0, 0, sheet.width, sheet.height), Qt::white);
  }
  // drawn_ is cleared before the fit check, so a refused fit leaves Drawn false with only the grey
  // background and white sheet showing.
  drawn_ = false;
  if (!fit) {
    image1_->update();
    if (!refusalShown_) {
      refusalShown_ = true;
      fit.refusal.ShowOn(session_.services.boxes);
    }
    return;
  }
  {
    // The busy cursor, painter and canvas live in this block, so Flush and the painter's end are
    // done with the bitmap before update shows it.
    const BusyCursor busy;
    QPainter painter(&image1_->Bitmap());
    QPainterCanvas canvas(painter);
    const PageTransform& t = *fit.transform;
    // The fit's scale and offset carry the page margins and the printer's resolution into the
    // preview's pixels.
    Draw(canvas, kTargetPreview, t.ScaleX, t.ScaleY, t.OffsetX, t.OffsetY, data_, layout_, style_);
    canvas.Flush();
  }
  image1_->update();
  drawn_ = true;
}

void TPreviewForm::CloseClick() {
  accept();
}

}  // namespace orv
