// The measurement window's recording and saving: Start, Stop with the save dialog, the data log
// file with its ".sav" copy, and the buffer save.

#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <system_error>
#include <vector>

#include "base/atomicfile.h"
#include "base/cp1252.h"
#include "common/catalogue.h"
#include "ecu/session.h"
#include "measure/datalogfile.h"
#include "measure/ecusnapshot.h"
#include "measure/tblockdataform.h"
#include "ui/services_qt.h"

namespace orv {

namespace {

constexpr const char* kDataExtension = ".dat";
constexpr const char* kBackupSuffix = ".sav";

}  // namespace

void TBlockDataForm::DataStartClick() {
  // A recording that waits for its save dialog keeps the temporary file until then.
  if (!run_ || run_->Recording() || saveDue_ || saving_) return;
  const ParamList& list = program_.paramList;
  RecordingJournal journal;
  journal.blockVersion = list.blockVersion;
  journal.listKey = list.key;
  journal.sampleIntervalMs = static_cast<std::uint32_t>(SampleRateMs(program_.settings));
  journal.start = program_.services.clock.Now();
  journal.errors.assign(list.errors.begin(), list.errors.end());
  journal.graphSet = list.graphSet;
  // What the ECU tells now goes into the file should it be silent when the recording is saved.
  // While the link is known to be lost there is nothing to ask.
  recordingEcu_ =
      program_.exchange.LinkLostShown ? EcuSnapshot{} : TakeEcuSnapshot(program_.exchange);
  if (!run_->StartRecording(journal)) {
    CreateFileFailedMessage(run_->TempFile(), Msg(msgErrRecord)).ShowOn(program_.services.boxes);
    ShowLiveButtons();
    return;
  }
  setGraph_->setEnabled(false);
  dataBuf_->setEnabled(false);
}

void TBlockDataForm::DataStopClick() {
  if (!run_ || !run_->Recording()) return;
  run_->StopRecording();
  FinishRecording();
}

void TBlockDataForm::FinishRecording() {
  saveDue_ = false;
  // Ticks go on while the dialog is open; they feed the live buffer, as the run is live again.
  // A file that cannot be written is reported and the dialog comes again, so that the
  // recording is not lost for a wrong folder; cancelling it discards the recording once the user
  // confirms, else the dialog comes again. Until then the samples and the journal stay on disk.
  BeginSave();
  for (;;) {
    const std::optional<std::filesystem::path> name = AskSaveName();
    if (!name) {
      if (DiscardConfirmed()) break;
      continue;
    }
    const DataLogInfoSource source = InfoSource(run_->Elapsed());
    // The ECU's answers now replace what it told at Start; what it does not answer keeps that.
    RefreshEcuSnapshot(program_.exchange, recordingEcu_);
    if (!WriteDataLogFile(*name, recordingEcu_, source, run_->TempFile(), run_->SampleCount(),
                          program_.services.boxes))
      continue;
    std::error_code ignored;
    std::filesystem::remove(run_->TempFile(), ignored);
    WriteSavCopy(*name);
    break;
  }
  run_->ClearRecording();
  recordingEcu_ = {};
  dataBuf_->setEnabled(true);
  setGraph_->setEnabled(true);
  EndSave();
}

bool TBlockDataForm::DiscardConfirmed() {
  const std::uint32_t samples = run_->SampleCount();
  if (samples == 0) return true;  // nothing to lose
  return program_.services.boxes.Ask(MsgFormat(msgDiscardRecording, {std::int64_t{samples}}),
                                     Msg(msgTitleMeasurement));
}

bool TBlockDataForm::WriteSavCopy(const std::filesystem::path& dataFile) {
  std::filesystem::path backup = dataFile;
  backup += kBackupSuffix;
  if (CopyFileAtomic(dataFile, backup)) return true;
  CreateFileFailedMessage(backup, Msg(msgErrRecord)).ShowOn(program_.services.boxes);
  return false;
}

std::optional<std::filesystem::path> TBlockDataForm::AskSaveName(std::string_view title,
                                                                 const LocalDateTime* when) {
  Settings& s = program_.settings;
  const std::string proposal =
      ProposeFileName(s, when ? *when : program_.services.clock.Now(), LocaleShortMonthNames());
  const std::vector<FileFilter> filters = {{std::string(Msg(msgLblDataLogFile)), "*.dat"}};
  std::optional<std::filesystem::path> name =
      program_.services.dialogs.SaveFileName(title, filters, Cp1252ToUtf8(proposal));
  if (!name) return std::nullopt;
  if (!name->has_extension()) *name += kDataExtension;
  s.lastFileName = Utf8ToCp1252(name->string());
  return name;
}

DataLogInfoSource TBlockDataForm::InfoSource(double elapsedSeconds) const {
  const ParamList& list = program_.paramList;
  DataLogInfoSource source;
  source.listKey = list.key;
  source.elapsedSeconds = elapsedSeconds;
  source.channelCount = static_cast<int>(run_->ChannelCount());
  source.channels = run_->Channels();
  source.errors = list.errors;
  source.graphSet = &list.graphSet;
  source.date = program_.services.clock.Now();
  source.marginLeftMm = program_.settings.marginLeftMm;
  source.marginTopMm = program_.settings.marginTopMm;
  return source;
}

void TBlockDataForm::SaveBuf() {
  if (!run_ || run_->Recording()) return;
  const double elapsed = run_->BufferSeconds();
  // Live samples stay out of the buffer while its dialog and writing run.
  BeginSave();
  run_->SetBufferFrozen(true);
  if (std::optional<std::filesystem::path> name = AskSaveName()) {
    // The saving date is read before the requests to the ECU, which take their time.
    const DataLogInfoSource source = InfoSource(elapsed);
    WriteDataLogFile(*name, TakeEcuSnapshot(program_.exchange), source, run_->BufferRecords(),
                     program_.services.boxes);
  }
  run_->SetBufferFrozen(false);
  ShowNumber(inputTime_, elapsed);
  ShowNumber(bytes_, run_->BufferKBytes());
  EndSave();
}

}  // namespace orv
