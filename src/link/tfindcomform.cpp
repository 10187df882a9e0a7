#include "link/tfindcomform.h"

// The port search window: the rows of COM ports and the scan that marks each one.

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/catalogue.h"
#include "ecu/ecucommands.h"
#include "ui/pictures_qt.h"
#include "ui/services_qt.h"

namespace orv {

namespace {
constexpr int kIconSize = 22;

QLabel* Picture(QWidget* parent, const char* name, Mark mark) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setPixmap(MarkPicture(mark, kIconSize));
  l->setFixedSize(kIconSize + 4, kIconSize + 4);
  return l;
}
}  // namespace

TFindCOMForm::TFindCOMForm(PortDriver& port, MessageBoxes& boxes,
                           std::function<void(bool)> menuKeysOnOff, PortSurvey survey,
                           QWidget* parent)
    : QDialog(parent),
      port_(port),
      boxes_(boxes),
      menuKeysOnOff_(std::move(menuKeysOnOff)),
      survey_(std::move(survey)) {
  setObjectName("FindCOMForm");
  setWindowTitle(ToQ(Msg(msgFcTitle)));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  // The three pictures the rows take their icons from.
  stopImage_ = Picture(this, "StopImage", Mark::Stop);
  questionImage_ = Picture(this, "QuetionImage", Mark::Question);
  checkImage_ = Picture(this, "CheckImage", Mark::Check);
  for (QLabel* l : {stopImage_, questionImage_, checkImage_})
    l->hide();

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  for (int i = 0; i < kAutodetectPorts; ++i) {
    const QString n = QString::number(i + 1);
    Row& row = rows_[static_cast<std::size_t>(i)];
    row.name = new QLabel("COM" + n, this);
    row.name->setObjectName("CommLabel" + n);
    row.name->setEnabled(false);
    row.device = new QLabel(this);
    row.device->setObjectName("CommDeviceLabel" + n);
    row.device->setMinimumWidth(200);
    row.frame = Picture(this, "", Mark::Frame);
    row.frame->setObjectName("Image" + n);
    row.frame->hide();
    row.icon = new QLabel(this);
    row.icon->setObjectName("Image1" + n);
    row.icon->setFixedSize(kIconSize + 4, kIconSize + 4);
    row.text = new QLabel(ToQ(Msg(msgFcNotTested)), this);
    row.text->setObjectName("CommTextLabel" + n);
    row.text->setMinimumWidth(260);
    grid->addWidget(row.name, i, 0);
    grid->addWidget(row.device, i, 1);
    grid->addWidget(row.frame, i, 2);
    grid->addWidget(row.icon, i, 3);
    grid->addWidget(row.text, i, 4);
    // Untried rows keep their place even with the frame hidden.
    QSizePolicy keep = row.frame->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    row.frame->setSizePolicy(keep);
  }

  auto* close = new QPushButton(ToQ(Msg(msgBtnOk)), this);
  close->setObjectName("CloseFind");
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(close, 0, Qt::AlignHCenter);
  ShowDevices();
}

void TFindCOMForm::ShowDevices() {
  const std::vector<ComPortDevice> devices = survey_ ? survey_() : std::vector<ComPortDevice>{};
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const ComPortDevice device = i < devices.size() ? devices[i] : ComPortDevice{};
    const QString text = ToQ(ComPortDeviceText(device));
    rows_[i].device->setText(text);
    rows_[i].device->setEnabled(device.Present());
    rows_[i].name->setToolTip(text);
    rows_[i].device->setToolTip(ToQ(device.stablePath.empty() ? device.device : device.stablePath));
  }
}

void TFindCOMForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (scanned_) return;
  scanned_ = true;
  // Let the window draw itself first; the search then blocks until it is done.
  QTimer::singleShot(0, this, &TFindCOMForm::Scan);
}

void TFindCOMForm::Scan() {
  // An adapter plugged in while the window was open gets its number before the search.
  ShowDevices();
  result_ = Autodetect(port_, kIdentificationFrame, kIdentificationProbeReplyBytes,
                       [this](int port, ProbeState state) { ShowRow(port, state); });
  if (result_.foundPort != 0) {
    menuKeysOnOff_(true);
    return;
  }
  menuKeysOnOff_(false);
  std::string body(Msg(msgFcNoComm));
  // A port refused for lack of permission may well be the ECU's: say how to get the right.
  if (result_.denied.why == ConnectFailure::Permission)
    body += "\n" + PermissionRemedy(result_.denied);
  boxes_.Show(body, Msg(msgErrPortOpen), MsgStyle::Error);
}

void TFindCOMForm::ShowRow(int port, ProbeState state) {
  Row& row = rows_[static_cast<std::size_t>(port - 1)];
  row.name->setEnabled(true);
  row.frame->show();
  switch (state) {
    case ProbeState::NotTested:
      row.text->setText(ToQ(Msg(msgFcNotTested)));
      break;
    case ProbeState::Testing:
      row.icon->setPixmap(questionImage_->pixmap());
      break;
    case ProbeState::NotExisting:
      row.icon->setPixmap(stopImage_->pixmap());
      row.text->setText(ToQ(Msg(msgFcNotExisting)));
      break;
    case ProbeState::NoPermission:
      row.icon->setPixmap(stopImage_->pixmap());
      row.text->setText(ToQ(Msg(msgFcNoPermission)));
      row.text->setToolTip(ToQ(PermissionRemedy(port_.LastConnectError())));
      break;
    case ProbeState::NotConnected:
      row.text->setText(ToQ(Msg(msgFcNotConnected)));
      break;
    case ProbeState::Connected:
      row.icon->setPixmap(checkImage_->pixmap());
      row.text->setText(ToQ(Msg(msgFcConnected)));
      break;
  }
  // Show each result as it comes in; the search itself takes no input meanwhile.
  repaint();
}

}  // namespace orv
