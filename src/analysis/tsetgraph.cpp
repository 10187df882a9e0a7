/*
 * Builds and drives the graph setup dialog over a GraphSetup model, for either a recording's graph
 * set or the measurement's set in the parameter list. The two public constructors meet in the
 * private one, which picks the target set and channel count by whether a recording was given,
 * builds the controls, wires each row and then calls InitDialog. Each user action goes to the
 * matching GraphSetup method, and PushRows then copies the model back onto the controls.
 * Text-field edits reach the model only while pushing_ is clear, so PushRows's own writes are not
 * read back as edits. OK applies the model and, for the measurement, saves the parameter list when
 * one is loaded.
 */
#include "analysis/tsetgraph.h"

// The graphic setup window: its rows of controls, their captions, and the clicks passed on to the
// graph setup's rules.

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "common/catalogue.h"
#include "ui/services_qt.h"

namespace orv {

namespace {

TSetClass& TargetOf(Session& program, RecordedHeader* recorded) {
  // With a recording, the recording's own GraphSet and ChannelCount are edited; without one, the
  // parameter list's graphSet and the settings' channelCount.
  return recorded != nullptr ? recorded->GraphSet : program.paramList.graphSet;
}

int ChannelCountOf(const Session& program, const RecordedHeader* recorded) {
  return recorded != nullptr ? recorded->ChannelCount : program.settings.channelCount;
}

}  // namespace

TSetGraph::TSetGraph(Session& program, RecordedHeader& recorded, QWidget* parent)
    : TSetGraph(program, &recorded, parent) {}

TSetGraph::TSetGraph(Session& program, QWidget* parent) : TSetGraph(program, nullptr, parent) {}

TSetGraph::TSetGraph(Session& program, RecordedHeader* recorded, QWidget* parent)
    : QDialog(parent),
      program_(program),
      recorded_(recorded),
      mode_(recorded != nullptr ? GraphSetupMode::Recorded : GraphSetupMode::Measurement),
      setup_(TargetOf(program, recorded), ChannelCountOf(program, recorded),
             LocaleDecimalSeparator()) {
  setObjectName("SetGraph");
  // Only the context help button is removed from the title bar.
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  BuildLayout();
  for (int k = 0; k < kGraphSlots; ++k)
    ConnectRow(k);
  connect(titleEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // The title is converted from UTF-16 to code page 1252 before it reaches the model.
    if (!pushing_) setup_.SetTitle(Utf16ToCp1252(text.toStdU16String()));
  });
  connect(oneDisplBox_, &QCheckBox::clicked, this, &TSetGraph::OneDisplCheckBoxClick);
  connect(okButton_, &QPushButton::clicked, this, &TSetGraph::OKSetGraph);
  connect(cancelButton_, &QPushButton::clicked, this, &TSetGraph::CancelGraph);
  connect(defaultButton_, &QPushButton::clicked, this, &TSetGraph::DefaultBtnClick);
  connect(fileOpenAction_, &QAction::triggered, this, &TSetGraph::FileOpenMenuClick);
  connect(fileSaveAction_, &QAction::triggered, this, &TSetGraph::FileSaveMenuClick);
  InitDialog();
}

void TSetGraph::ConnectRow(int row) {
  const auto& r = rows_[static_cast<std::size_t>(row)];
  // `clicked` comes from the user only; the controls set from the model stay quiet.
  connect(r.check, &QCheckBox::clicked, this, [this, row] { ChoiceClick(row); });
  connect(r.axis, &QToolButton::clicked, this, [this, row] { ButtonClick(row); });
  // textChanged also fires for setText from PushRows, hence the pushing_ check here and in the
  // displacement field below.
  connect(r.scale, &QLineEdit::textChanged, this, [this, row](const QString& text) {
    if (!pushing_) setup_.SetScaleText(row, text.toStdString());
  });
  connect(r.displ, &QLineEdit::textChanged, this, [this, row](const QString& text) {
    if (!pushing_) setup_.SetDisplText(row, text.toStdString());
  });
  // The colour panel and line sample report through plain callbacks rather than signals; each
  // lambda carries its row number.
  r.panel->onDoubleClick = [this, row] { SetColor(row); };
  r.shape->onMouseDown = [this, row] { ShapeMouseDown(row); };
}

void TSetGraph::SetCaptions() {
  setWindowTitle(ToQ(Msg(msgTitleGraphSetup)));
  const MsgKey headings[] = {msgColChannelName, msgColSelect, msgColAxis,  msgColScale,
                             msgColDispl,       msgColColor,  msgColTitle, msgGsLineStyle};
  // The eight keys line up with headings_, so index i captions Label(i+1).
  for (std::size_t i = 0; i < headings_.size(); ++i)
    headings_[i]->setText(ToQ(Msg(headings[i])));
  okButton_->setText(ToQ(Msg(msgBtnOk)));
  cancelButton_->setText(ToQ(Msg(msgBtnCancel)));
  defaultButton_->setText(ToQ(Msg(msgGsSetDefault)));
  oneDisplBox_->setText(ToQ(Msg(msgGsOneForAll)));
  fileMenu_->setTitle(ToQ(Msg(msgGsMenuFile)));
  fileOpenAction_->setText(ToQ(Msg(msgGsMenuOpen)));
  fileSaveAction_->setText(ToQ(Msg(msgGsMenuSave)));

  // Item i stands for line style i.
  linePopup_->clear();
  for (int style = 0; style < MsgArraySize(msgLineStyleName); ++style) {
    QAction* item = linePopup_->addAction(ToQ(MsgItem(msgLineStyleName, style)));
    connect(item, &QAction::triggered, this, [this, style] { PopupMenuItemsClick(style); });
  }
}

void TSetGraph::SetRowCaptions() {
  // The channel list is chosen the same way as the target set; only the first ChannelCount rows
  // get captions.
  const auto& channels = recorded_ != nullptr ? recorded_->Channels : program_.paramList.channels;
  for (int k = 0; k < setup_.ChannelCount(); ++k) {
    const auto& ch = channels[static_cast<std::size_t>(k)];
    rows_[static_cast<std::size_t>(k)].caption->setText(FromAnsi(ch.Label + " (" + ch.Name + ")"));
  }
}

// ---- Handlers ----

void TSetGraph::InitDialog() {
  SetCaptions();
  // The Set to default button appears only for the measurement; DefaultBtnClick also refuses in
  // recorded mode.
  defaultButton_->setVisible(mode_ == GraphSetupMode::Measurement);
  SetRowCaptions();
  setup_.InitDialog();
  PushRows();
}

void TSetGraph::ShowSet() {
  setup_.ShowSet();
  PushRows();
}

void TSetGraph::UpdateSet() {
  setup_.UpdateSet();
  PushRows();  // a field that held no number shows the value kept
}

void TSetGraph::OKSetGraph() {
  setup_.OKSetGraph();
  // The measurement's graph settings live in the user's parameter list; with no list loaded
  // there is nothing to write them into.
  if (mode_ == GraphSetupMode::Measurement && program_.paramList.loaded)
    SaveLst(program_.paramList, program_.folders, program_.services.boxes);
  accept();
}

void TSetGraph::CancelGraph() {
  reject();
}

void TSetGraph::ChoiceClick(int row) {
  if (row < 0 || row >= kGraphSlots) return;
  // clicked arrives after the box has toggled, so isChecked gives the new state.
  setup_.ChoiceClick(row, rows_[static_cast<std::size_t>(row)].check->isChecked());
  PushRows();
}

void TSetGraph::ButtonClick(int row) {
  if (row < 0 || row >= kGraphSlots) return;
  setup_.ButtonClick(row, rows_[static_cast<std::size_t>(row)].axis->isChecked());
  PushRows();
}

void TSetGraph::SetColor(int row) {
  // The colour dialog opens only for a row within the channel count whose fields are editable; a
  // cancelled dialog changes nothing.
  if (row < 0 || row >= setup_.ChannelCount() || !setup_.Row(row).editEnabled) return;
  const auto chosen = program_.services.dialogs.ChooseColor(setup_.Row(row).color);
  if (!chosen) return;
  setup_.SetColor(row, *chosen);
  PushRows();
}

void TSetGraph::ShapeMouseDown(int row) {
  if (row < 0 || row >= setup_.ChannelCount()) return;
  setup_.ShapeMouseDown(row);
  // PopupMenuItemsClick receives only the style, so the model is told the row here before the menu
  // opens at the mouse.
  linePopup_->popup(QCursor::pos());
}

void TSetGraph::PopupMenuItemsClick(int style) {
  setup_.PopupMenuItemsClick(style);
  PushRows();
}

void TSetGraph::OneDisplCheckBoxClick() {
  setup_.OneDisplCheckBoxClick(oneDisplBox_->isChecked());
  PushRows();
}

void TSetGraph::FileOpenMenuClick() {
  const auto chosen =
      program_.services.dialogs.OpenFileName(Msg(msgGsFileFilter), GraphSetFileFilter(), {});
  if (!chosen) return;
  // The file is loaded into the target set; unless the load is refused, ShowSet reloads the model
  // from it and the controls follow.
  if (LoadGraphSetFile(*chosen, setup_.Target(), program_.services.boxes) != GraphSetLoad::Refused)
    ShowSet();
}

void TSetGraph::FileSaveMenuClick() {
  const auto chosen =
      program_.services.dialogs.SaveFileName(Msg(msgGsFileFilter), GraphSetFileFilter(), {});
  if (!chosen) return;
  // UpdateSet first moves the fields' current values into the target set, so the file holds what
  // the dialog shows; the chosen name is given the graph set extension.
  UpdateSet();
  SaveGraphSetFile(WithGraphSetExtension(*chosen), setup_.Target(), program_.services.boxes);
}

void TSetGraph::DefaultBtnClick() {
  if (mode_ != GraphSetupMode::Measurement) return;
  // When the shipped list cannot be reloaded, the dialog and callback are left alone.
  if (!ReloadShippedList(program_.paramList, program_.settings.channelCount,
                         program_.services.boxes))
    return;
  // InitDialog re-reads captions and rows from the reloaded list before the owner is told through
  // onDefaultsLoaded.
  InitDialog();
  if (onDefaultsLoaded) onDefaultsLoaded();
}

}  // namespace orv
