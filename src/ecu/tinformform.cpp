#include "ecu/tinformform.h"

// The ECU information window: its value fields, the engine hour bars, and the refresh every
// 500 ms.

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QTransform>

#include "common/catalogue.h"
#include "ui/pictures_qt.h"
#include "ui/services_qt.h"

namespace orv {

namespace {

constexpr int kInfoTimerMs = 500;
constexpr int kFormWidth = 600;
constexpr int kFormHeight = 620;
constexpr int kSideWidth = 120;
constexpr int kLeft = 140;      // left edge of the labels and the chart
constexpr int kEditLeft = 310;  // left edge of the value fields
constexpr int kRight = 584;     // right edge of the fields and the chart
constexpr int kRowHeight = 28;
constexpr int kChartTop = 290;  // the headings above the chart end here
constexpr int kBaseTop = 520;   // top edge of the base line: 200 px bars, shadow and text fit
constexpr int kColumnWidth = (kRight - kLeft) / 4;
constexpr int kBarWidth = 56;
constexpr int kShadowShift = 4;

// Reads "N/A": the window has no request for the CAN node and the ITP zero position.
constexpr const char* kNotAvailable = "N/A";

// Bars in mode order: idle speed, part load, high load, high speed and part load.
const std::array<QColor, 4> kBarColours = {QColor(255, 255, 0), QColor(0, 0, 255),
                                           QColor(255, 0, 0), QColor(255, 128, 128)};
const QColor kShadowColour(64, 128, 128);

QString FillStyle(const QColor& fill, const char* outline) {
  return QString("background-color: %1; border: 1px solid %2;").arg(fill.name(), outline);
}

QLineEdit* ValueField(QWidget* parent, const char* name, int top) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setReadOnly(true);
  edit->setGeometry(kEditLeft, top, kRight - kEditLeft, kRowHeight - 4);
  return edit;
}

QLabel* Caption(QWidget* parent, const char* name, int left, int top, int width) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setGeometry(left, top, width, kRowHeight - 4);
  return label;
}

}  // namespace

TInformForm::TInformForm(Session& program, QWidget* parent) : QDialog(parent), program_(program) {
  setObjectName("InformForm");
  setFixedSize(kFormWidth, kFormHeight);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  BuildLayout();
  BuildChart();

  infoTimer_ = new QTimer(this);
  infoTimer_->setObjectName("InfoTimer");
  infoTimer_->setInterval(kInfoTimerMs);
  connect(infoTimer_, &QTimer::timeout, this, &TInformForm::InfoTimerTick);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

void TInformForm::BuildLayout() {
  auto* side = new QLabel(this);
  side->setObjectName("SidePicture");
  side->setGeometry(8, 8, kSideWidth, kFormHeight - 16);
  side->setPixmap(SidePicture(side->size()));

  // Label and field of each identification row, top to bottom. The reserved row is hidden
  // and shares its place with the CAN node row.
  struct Row {
    const char* label;
    const char* field;
    QLineEdit** edit;
  };
  const Row rows[] = {
      {"Label9", "SWIDEdit", &swId_},
      {"Label10", "DRAWIDEdit", &drawId_},
      {"Label11", "ReservedEdit", &reserved_},
      {"Label12", "CANIDEdit", &canId_},
      {"Label13", "SrposEdit", &srpos_},
      {"Label6", "Spv0Edit", &spv0_},
      {"Label14", "VINMaskEdit", &vin_},
      {"Label15", "VDONumberMaskEdit", &vdo_},
      {"Label5", "EngineTime0", &engineTime_[0]},
  };
  int top = 12;
  for (const Row& row : rows) {
    Caption(this, row.label, kLeft, top, kEditLeft - kLeft - 8);
    *row.edit = ValueField(this, row.field, top);
    if (row.edit != &reserved_) top += kRowHeight;
  }
  Caption(this, "Label7", kLeft, top + 6, kRight - kLeft)->setAlignment(Qt::AlignHCenter);
  Caption(this, "Label8", kLeft, top + 24, kRight - kLeft)->setAlignment(Qt::AlignHCenter);

  close_ = new QPushButton(this);
  close_->setObjectName("OKInform");
  close_->setGeometry(kRight - 100, kFormHeight - 40, 100, 30);
  close_->setDefault(true);
}

void TInformForm::BuildChart() {
  bevel_ = new QFrame(this);
  bevel_->setObjectName("Bevel1");
  bevel_->setFrameShape(QFrame::HLine);
  bevel_->setFrameShadow(QFrame::Sunken);
  bevel_->setGeometry(kLeft, kBaseTop, kRight - kLeft, 2);

  const char* barNames[] = {"Shape1", "Shape2", "Shape3", "Shape4"};
  const char* shadowNames[] = {"Shape9", "Shape10", "Shape11", "Shape12"};
  const char* textNames[] = {"EngineTime1", "EngineTime2", "EngineTime3", "EngineTime4"};
  const char* legendNames[] = {"Label2", "Label3", "Label4", "Label1"};
  for (std::size_t i = 0; i < 4; ++i) {
    const int column = kLeft + static_cast<int>(i) * kColumnWidth;
    const int barLeft = column + (kColumnWidth - kBarWidth) / 2;
    // The shadow is made first so that its bar is drawn over it.
    shadows_[i] = new QFrame(this);
    shadows_[i]->setObjectName(shadowNames[i]);
    shadows_[i]->setStyleSheet(FillStyle(kShadowColour, "grey"));
    shadows_[i]->setGeometry(barLeft + kShadowShift, kBaseTop - kShadowShift, kBarWidth, 0);
    bars_[i] = new QFrame(this);
    bars_[i]->setObjectName(barNames[i]);
    bars_[i]->setStyleSheet(FillStyle(kBarColours[i], "black"));
    bars_[i]->setGeometry(barLeft, kBaseTop, kBarWidth, 0);

    auto* text = new QLineEdit(this);
    text->setObjectName(textNames[i]);
    text->setReadOnly(true);
    text->setFrame(false);
    text->setAlignment(Qt::AlignHCenter);
    text->setStyleSheet("background: transparent;");
    text->setGeometry(column, kChartTop, kColumnWidth, text->sizeHint().height());
    engineTime_[i + 1] = text;

    auto* legend = new QLabel(this);
    legend->setObjectName(legendNames[i]);
    legend->setWordWrap(true);
    legend->setAlignment(Qt::AlignCenter);
    legend->setAutoFillBackground(true);
    legend->setStyleSheet(FillStyle(kBarColours[i], "black") +
                          (i == 1 ? " color: white;" : " color: black;"));
    legend->setGeometry(column + 4, kBaseTop + 10, kColumnWidth - 8, 36);
  }
}

void TInformForm::SetCaptions() {
  setWindowTitle(ToQ(Msg(msgTitleInformation)));
  const std::pair<const char*, MsgKey> captions[] = {
      {"Label9", msgLblSoftwareId},
      {"Label10", msgLblApplicationId},
      {"Label11", msgLblEmpty},
      {"Label12", msgLblCanNode},
      {"Label13", msgLblRackZero},
      {"Label6", msgLblItpZero},
      {"Label14", msgLblEngineNo},
      {"Label15", msgLblVdoCode},
      {"Label5", msgLblTotalRunning},
      {"Label7", msgLblWorkingTimes},
      {"Label8", msgLblOnModes},
      {"Label2", msgLblIdleSpeed},
      {"Label3", msgLblPartLoad},
      {"Label4", msgLblHighLoad},
      {"Label1", msgLblHighSpeedPartLoad},
  };
  for (const auto& [name, key] : captions)
    if (auto* label = findChild<QLabel*>(name)) label->setText(ToQ(Msg(key)));
  close_->setText(ToQ(Msg(msgBtnClose)));
}

void TInformForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A restore from the task bar shows the window again; it is still the same visit.
  if (!event->spontaneous()) FormShow();
}

void TInformForm::FormShow() {
  SetCaptions();
  for (std::size_t i = 0; i < 4; ++i) {
    bars_[i]->hide();
    shadows_[i]->hide();
    engineTime_[i + 1]->hide();
  }
  reserved_->hide();
  // No request reads these two; they say so from the start.
  canId_->setText(kNotAvailable);
  spv0_->setText(kNotAvailable);
  InfoTimerTick();
  infoTimer_->start();
}

void TInformForm::InfoTimerTick() {
  if (program_.exchange.Holding()) return;
  ShowReading(ReadInformation(program_.exchange));
}

void TInformForm::ShowReading(const InfoReading& reading) {
  if (!reading.hours) return;
  ShowHours(*reading.hours);
  if (!reading.softwareId) return;
  swId_->setText(ToQ(*reading.softwareId));
  drawId_->setText(ToQ(reading.applicationId.value_or(std::string())));
  spv0_->setText(kNotAvailable);
  canId_->setText(kNotAvailable);
  if (!reading.instrumentCode) return;
  vdo_->setText(ToQ(*reading.instrumentCode));
  // The identification text is the ECU's 8-bit characters.
  vin_->setText(FromAnsi(reading.vin.value_or(std::string())));
}

void TInformForm::ShowHours(const EngineHours& hours) {
  std::array<int, 4> textHeights{};
  for (std::size_t i = 0; i < 4; ++i)
    textHeights[i] = engineTime_[i + 1]->height();
  const std::array<BarPlace, 4> places = LayoutBars(hours, bevel_->y(), textHeights);
  for (std::size_t i = 0; i < 4; ++i) {
    const BarPlace& p = places[i];
    bars_[i]->setGeometry(bars_[i]->x(), p.top, bars_[i]->width(), p.height);
    shadows_[i]->setGeometry(shadows_[i]->x(), p.shadowTop, shadows_[i]->width(), p.height);
    engineTime_[i + 1]->move(engineTime_[i + 1]->x(), p.textTop);
    bars_[i]->show();
    shadows_[i]->show();
    engineTime_[i + 1]->show();
  }
  const std::array<std::string, 5> texts = HourTexts(hours);
  for (std::size_t i = 0; i < texts.size(); ++i)
    engineTime_[i]->setText(ToQ(texts[i]));
  srpos_->setText(QString::number(hours.rackZero));
}

void TInformForm::done(int result) {
  infoTimer_->stop();
  program_.exchange.CloseLinkLostWindow();
  QDialog::done(result);
}

}  // namespace orv
