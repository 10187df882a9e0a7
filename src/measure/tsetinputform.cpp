/*
 * Builds and runs the input setup dialog. The constructor creates the controls, lays them out and
 * connects their signals. The first non-spontaneous show runs FormShow, which fills the lists from
 * the settings and then asks the ECU for its parameter list through ShowChannels. A port choice or
 * a time-out change is written to program_.settings at once; filling_ keeps the code's own filling
 * from counting as a user change. OK gathers every control's index into an InputChoice for
 * ApplyInputChoice. Cancel, Esc and closing the window all restore the port that was in force when
 * the dialog was shown.
 */
#include "measure/tsetinputform.h"

// The data input setup window: its lists and radio groups, the port devices shown, and the
// choice kept on OK.

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

#include "common/catalogue.h"
#include "ecu/connectedlist.h"
#include "ecu/session.h"
#include "link/portselect.h"
#include "measure/setinput.h"
#include "ui/pictures_qt.h"
#include "ui/services_qt.h"

namespace orv {

namespace {

// This helper and NamedList set only an object name; SetCaptions supplies the texts.
QLabel* NamedLabel(QWidget* parent, const QString& name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  return label;
}

QComboBox* NamedList(QWidget* parent, const QString& name) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  return list;
}

// Clearing first lets a list be filled again without duplicate items. Any currentIndexChanged this
// emits is meant to meet filling_ set.
void Fill(QComboBox* list, const std::vector<std::string>& items) {
  list->clear();
  for (const auto& item : items)
    list->addItem(ToQ(item));
}

}  // namespace

TSetInputForm::TSetInputForm(Session& program, std::function<void()> selectComPort, QWidget* parent)
    : QDialog(parent), program_(program), selectComPort_(std::move(selectComPort)) {
  setObjectName("SetInputForm");
  // A title but no title-bar buttons: the dialog ends only by OK or Cancel.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  Label1 = NamedLabel(this, "Label1");
  CommSelect = NamedList(this, "CommSelect");
  Label2 = NamedLabel(this, "Label2");
  TimeSelect = NamedList(this, "TimeSelect");
  Label3 = NamedLabel(this, "Label3");
  TimeLimitSelect = NamedList(this, "TimeLimitSelect");

  Label22 = NamedLabel(this, "Label22");
  DelayTrackBar = new QSlider(Qt::Horizontal, this);
  DelayTrackBar->setObjectName("DelayTrackBar");
  // Steps of 10 ms; DelayChange snaps any position that falls between steps.
  DelayTrackBar->setRange(kMinInputTimeoutMs, kMaxInputTimeoutMs);
  DelayTrackBar->setSingleStep(10);
  DelayTrackBar->setPageStep(10);
  DelayTrackBar->setTickInterval(10);
  DelayTrackBar->setTickPosition(QSlider::TicksBelow);
  DelayLabel = NamedLabel(this, "DelayLabel");
  // The label is sized for the widest text, so the row does not shift as the value changes.
  DelayLabel->setMinimumWidth(DelayLabel->fontMetrics().horizontalAdvance("3000ms "));
  Label4 = NamedLabel(this, "Label4");
  Label4->setText(QString::number(kMinInputTimeoutMs));
  Label21 = NamedLabel(this, "Label21");
  Label21->setText(QString::number(kMaxInputTimeoutMs));

  // Each group holds two radio buttons. Their ids, 0 and 1, follow the order findChildren returns
  // them in; these ids are what Checked returns and Check takes for the units and file naming
  // settings.
  MeasureGroup = RadioGroup("MeasureGroup");
  measureButtons_ = new QButtonGroup(MeasureGroup);
  FileSaveGroup = RadioGroup("FileSaveGroup");
  fileSaveButtons_ = new QButtonGroup(FileSaveGroup);
  for (auto [box, buttons] :
       {std::pair{MeasureGroup, measureButtons_}, std::pair{FileSaveGroup, fileSaveButtons_}}) {
    const auto radios = box->findChildren<QRadioButton*>();
    for (int i = 0; i < radios.size(); ++i)
      buttons->addButton(radios[i], i);
  }

  Label5 = NamedLabel(this, "Label5");
  ChanNumberBox = NamedList(this, "ChanNumberBox");
  // Item i stands for i + 1 channels; FormShow selects channelCount - 1.
  Fill(ChanNumberBox, ChannelCountItems());
  for (std::size_t i = 0; i < kListSlots; ++i) {
    // Slot i gets the names Label(i + 6) and ComboBox(i + 2); for example, slot 0 gets Label6 and
    // ComboBox2.
    channelLabels_[i] = NamedLabel(this, QString("Label%1").arg(i + 6));
    channelLists_[i] = NamedList(this, QString("ComboBox%1").arg(i + 2));
    // A fixed minimum of 28 characters keeps the lists from resizing to their longest parameter
    // name.
    channelLists_[i]->setMinimumContentsLength(28);
    channelLists_[i]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  }

  SetInputOK = new QPushButton(this);
  SetInputOK->setObjectName("SetInputOK");
  SetInputOK->setDefault(true);
  SetInputCancel = new QPushButton(this);
  SetInputCancel->setObjectName("SetInputCancel");

  // Link and sampling on the left, the channels on the right.
  auto* left = new QGridLayout;
  int row = 0;
  // Each caption sits above its list, and both span three columns. This fills rows 0 to 5, so the
  // slider caption lands on row 6, the slider on row 7, and the min/current/max row on row 8.
  for (auto [label, list] : {std::pair{Label1, CommSelect}, std::pair{Label2, TimeSelect},
                             std::pair{Label3, TimeLimitSelect}}) {
    left->addWidget(label, row++, 0, 1, 3);
    left->addWidget(list, row++, 0, 1, 3);
  }
  left->addWidget(Label22, row++, 0, 1, 3);
  left->addWidget(DelayTrackBar, row++, 0, 1, 3);
  left->addWidget(Label4, row, 0, Qt::AlignLeft);
  left->addWidget(DelayLabel, row, 1, Qt::AlignHCenter);
  left->addWidget(Label21, row++, 2, Qt::AlignRight);
  left->addWidget(MeasureGroup, row++, 0, 1, 3);
  left->addWidget(FileSaveGroup, row++, 0, 1, 3);
  // Row 11, after FileSaveGroup, takes the spare height, so the controls stay at the top.
  left->setRowStretch(row, 1);

  auto* right = new QGridLayout;
  right->addWidget(Label5, 0, 0);
  right->addWidget(ChanNumberBox, 0, 1);
  for (std::size_t i = 0; i < kListSlots; ++i) {
    right->addWidget(channelLabels_[i], static_cast<int>(i) + 1, 0);
    right->addWidget(channelLists_[i], static_cast<int>(i) + 1, 1);
  }
  // The stretch row after the last slot keeps the visible channel rows packed at the top when
  // others are hidden.
  right->setRowStretch(static_cast<int>(kListSlots) + 1, 1);

  auto* body = new QHBoxLayout;
  body->addWidget(SidePictureLabel(this, QSize(64, 220)), 0, Qt::AlignTop);
  body->addLayout(left);
  body->addSpacing(12);
  body->addLayout(right, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(SetInputOK);
  buttons->addWidget(SetInputCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body);
  layout->addLayout(buttons);
  // A fixed border: the size follows the channel rows shown, the user does not resize, and a
  // window manager offers no maximise button for it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Texts are needed before the first show for the size hints; FormShow sets them again.
  SetCaptions();

  // The signals are connected last, so filling ChanNumberBox above calls no handler.
  connect(CommSelect, &QComboBox::currentIndexChanged, this, &TSetInputForm::ChangeCommPort);
  connect(DelayTrackBar, &QSlider::valueChanged, this, &TSetInputForm::DelayChange);
  connect(ChanNumberBox, &QComboBox::currentIndexChanged, this, &TSetInputForm::ChangeNumb);
  connect(SetInputOK, &QPushButton::clicked, this, &TSetInputForm::SetInputOKClick);
  connect(SetInputCancel, &QPushButton::clicked, this, &TSetInputForm::SetInputCancelClick);
}

QGroupBox* TSetInputForm::RadioGroup(const char* name) {
  auto* box = new QGroupBox(this);
  box->setObjectName(name);
  auto* column = new QVBoxLayout(box);
  // SetCaptions addresses button(0) and button(1), so the group needs both buttons.
  for (int i = 0; i < 2; ++i) {
    auto* radio = new QRadioButton(box);
    radio->setObjectName(QString("%1%2").arg(name).arg(i));
    column->addWidget(radio);
  }
  return box;
}

// Returns -1 when no button is checked.
int TSetInputForm::Checked(const QButtonGroup* group) {
  return group->checkedId();
}

// An id without a button is not ignored; it clears the group. For example, a units setting of 5
// leaves both radios empty, and Checked then returns -1.
void TSetInputForm::Check(QButtonGroup* group, int id) {
  if (QAbstractButton* button = group->button(id)) {
    button->setChecked(true);
    return;
  }
  // No such item: neither button is set.
  group->setExclusive(false);
  for (QAbstractButton* b : group->buttons())
    b->setChecked(false);
  group->setExclusive(true);
}

void TSetInputForm::SetCaptions() {
  setWindowTitle(ToQ(Msg(msgTitleInputSetup)));
  Label1->setText(ToQ(Msg(msgInCommPort)));
  Label2->setText(ToQ(Msg(msgInSampleRate)));
  Label3->setText(ToQ(Msg(msgInMaxLogTime)));
  Label22->setText(ToQ(Msg(msgInTimeout)));
  Label5->setText(ToQ(Msg(msgInChannelCount)));
  MeasureGroup->setTitle(ToQ(Msg(msgInUnits)));
  measureButtons_->button(0)->setText(ToQ(Msg(msgInMetric)));
  measureButtons_->button(1)->setText(ToQ(Msg(msgInAmerican)));
  FileSaveGroup->setTitle(ToQ(Msg(msgInFileNaming)));
  fileSaveButtons_->button(0)->setText(ToQ(Msg(msgInRememberName)));
  fileSaveButtons_->button(1)->setText(ToQ(Msg(msgInNameByDate)));
  for (std::size_t i = 0; i < kListSlots; ++i)
    channelLabels_[i]->setText(ToQ(MsgItem(msgInChannelLabel, static_cast<int>(i))));
  SetInputOK->setText(ToQ(Msg(msgBtnOk)));
  SetInputCancel->setText(ToQ(Msg(msgBtnCancel)));
}

void TSetInputForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Shows caused by the window system, such as a restore from minimised, do not refill the
  // controls.
  if (!event->spontaneous()) FormShow();
}

void TSetInputForm::FormShow() {
  if (formShown_) return;
  formShown_ = true;
  const Settings& s = program_.settings;

  // Set before the lists are filled and selected, so the handlers these calls trigger write no
  // settings and select no port.
  filling_ = true;
  SetCaptions();
  Fill(TimeSelect, SampleRateItems());
  Fill(TimeLimitSelect, LogLimitItems());
  Fill(CommSelect, CommPortItems());
  // Kept so that Cancel can tell whether the port was changed here.
  portAtShow_ = s.portSelection;

  TimeSelect->setCurrentIndex(ItemFor(s.sampleRateIndex, TimeSelect->count()));
  TimeLimitSelect->setCurrentIndex(ItemFor(s.logLimitIndex, TimeLimitSelect->count()));
  CommSelect->setCurrentIndex(ItemFor(s.portSelection, CommSelect->count()));
  ShowPortDevices();
  // The slider's valueChanged reaches DelayChange, which snaps the value but stores nothing while
  // filling_ is set. The next line sets the label itself, because an unchanged value emits no
  // signal.
  DelayTrackBar->setValue(s.inputTimeoutMs);
  DelayLabel->setText(ToQ(DelayText(DelayTrackBar->value())));
  ChanNumberBox->setCurrentIndex(ItemFor(s.channelCount - 1, ChanNumberBox->count()));
  // Called directly because setCurrentIndex emits nothing when the index does not change.
  ChangeNumb();
  Check(measureButtons_, s.units);
  Check(fileSaveButtons_, s.fileNaming);
  filling_ = false;

  // Runs after filling_ is cleared; ShowChannels sets and clears it on its own. Passing true means
  // an ECU that does not answer is reported.
  ShowChannels(true);
}

void TSetInputForm::ShowChannels(bool reportNoAnswer) {
  ParamList& list = program_.paramList;
  EcuList got = EcuList::NoAnswer;
  {
    // One box tells that the ECU cannot be reached: this dialog's, which points at the port.
    Exchange::CallerReports quiet(program_.exchange);
    got = LoadEcuList(program_.exchange, program_.folders, program_.settings,
                      program_.services.boxes, list);
  }
  // Only a loaded list shows the section. Every other result hides it, and only NoAnswer, when
  // asked for, shows a message box.
  channelsShown_ = got == EcuList::Loaded;
  filling_ = true;
  if (!channelsShown_) {
    if (got == EcuList::NoAnswer && reportNoAnswer)
      program_.services.boxes.Show(Msg(msgNoCommCheckPort), Msg(msgErrRead), MsgStyle::Error);
    // With no current item, OK passes -1 as channelCountIndex.
    ChanNumberBox->setCurrentIndex(-1);
  } else {
    ChanNumberBox->setCurrentIndex(
        ItemFor(program_.settings.channelCount - 1, ChanNumberBox->count()));
    for (std::size_t i = 0; i < kListSlots; ++i) {
      QComboBox* channel = channelLists_[i];
      channel->clear();
      // Every slot lists the same full parameter list; the current item comes from that slot's
      // SlotParam entry.
      for (const TDataClass& p : list.params)
        channel->addItem(FromAnsi(ChannelItemText(p)));
      channel->setCurrentIndex(ItemFor(list.SlotParam[i], channel->count()));
    }
  }
  ChanNumberBox->setVisible(channelsShown_);
  Label5->setVisible(channelsShown_);
  // This call also hides the channel rows when the section is not shown.
  ChangeNumb();
  filling_ = false;
}

void TSetInputForm::ChangeNumb() {
  const auto rows = static_cast<std::size_t>(ShownChannelRows(ChanNumberBox->currentIndex()));
  for (std::size_t i = 0; i < kListSlots; ++i) {
    channelLabels_[i]->setVisible(i < rows);
    channelLists_[i]->setVisible(i < rows);
  }
}

void TSetInputForm::ShowPortDevices() {
  const std::vector<std::string> tips =
      CommPortTips(program_.comPorts.Survey(program_.folders.userDir));
  // The loop is bounded by both counts, so ports without a matching tip keep their old tool tip.
  for (int i = 0; i < CommSelect->count() && i < static_cast<int>(tips.size()); ++i)
    CommSelect->setItemData(i, ToQ(tips[static_cast<std::size_t>(i)]), Qt::ToolTipRole);
  CommSelect->setToolTip(CommSelect->currentData(Qt::ToolTipRole).toString());
}

void TSetInputForm::ChangeCommPort() {
  // The closed list names the device of the port chosen.
  CommSelect->setToolTip(CommSelect->currentData(Qt::ToolTipRole).toString());
  if (filling_) return;
  const int selection = CommSelect->currentIndex();
  // -1 occurs while the list is cleared or empty; there is no port to apply then.
  if (selection < 0) return;
  // Stored before OK and applied through the callback at once; SetInputCancelClick restores
  // portAtShow_.
  program_.settings.portSelection = selection;
  if (selectComPort_) selectComPort_();
  // The ECU may answer on the port chosen now: its channels are shown without opening the
  // dialog again.
  if (!channelsShown_) ShowChannels(false);
}

void TSetInputForm::DelayChange() {
  const int value = DelayTrackBar->value();
  const int ms = SnapTimeout(value);
  // Dragging lands between the steps; the snapped position brings this back once more.
  if (ms != value) {
    // setValue emits valueChanged again and re-enters this method with the snapped value, which
    // does the work; returning here avoids applying the value twice.
    DelayTrackBar->setValue(ms);
    return;
  }
  DelayLabel->setText(ToQ(DelayText(ms)));
  // During filling only the label follows the slider.
  if (filling_) return;
  program_.settings.inputTimeoutMs = ms;
  // With no port open, only the setting changes.
  if (PortDriver* port = program_.port.get()) ApplyTimeouts(*port, ms);
}

void TSetInputForm::SetInputOKClick() {
  InputChoice choice;
  // The indices go over raw, including -1 for an empty list or a group with no checked button;
  // ApplyInputChoice interprets them.
  choice.sampleRateIndex = TimeSelect->currentIndex();
  choice.logLimitIndex = TimeLimitSelect->currentIndex();
  choice.portSelection = CommSelect->currentIndex();
  choice.inputTimeoutMs = DelayTrackBar->value();
  choice.units = Checked(measureButtons_);
  choice.fileNaming = Checked(fileSaveButtons_);
  // This tells ApplyInputChoice whether the channel lists were filled from the ECU.
  choice.channelsShown = channelsShown_;
  choice.channelCountIndex = ChanNumberBox->currentIndex();
  for (std::size_t i = 0; i < kListSlots; ++i)
    choice.channelItems[i] = channelLists_[i]->currentIndex();
  ApplyInputChoice(choice, program_.settings, program_.paramList, program_.folders,
                   program_.services.boxes);
  accept();
}

void TSetInputForm::SetInputCancelClick() {
  Settings& s = program_.settings;
  // A port chosen here was applied at once; going back re-establishes the link in force at show.
  if (formShown_ && s.portSelection != portAtShow_) {
    s.portSelection = portAtShow_;
    if (PortDriver* port = program_.port.get()) port->Disconnect();
    if (selectComPort_) selectComPort_();
  }
  // Calls the base class directly, because this class's reject calls this method and would
  // recurse.
  QDialog::reject();
}

// Esc and closing the window take the same path as Cancel.
void TSetInputForm::reject() {
  SetInputCancelClick();
}

}  // namespace orv
