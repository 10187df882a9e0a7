// The measurement window's offer to save a recording the program did not end.

#include <cstdio>
#include <string>
#include <system_error>

#include "common/catalogue.h"
#include "ecu/session.h"
#include "measure/ecusnapshot.h"
#include "measure/recordingjournal.h"
#include "measure/tblockdataform.h"

namespace orv {

void TBlockDataForm::OfferInterruptedRecording(bool ecuAnswers) {
  const std::filesystem::path temp = TempFilePath();
  const std::optional<InterruptedRecording> rec = FindInterruptedRecording(temp);
  if (!rec) return;

  const LocalDateTime& t = rec->journal.start;
  char started[40];
  std::snprintf(started, sizeof started, "%02d.%02d.%04d %02d:%02d", t.day, t.month, t.year, t.hour,
                t.minute);
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.0f", rec->Seconds());
  program_.services.boxes.Show(
      MsgFormat(msgRecoverFound,
                {std::string(started), std::int64_t{rec->sampleCount}, std::string(seconds)}),
      Msg(msgTitleMeasurement), MsgStyle::Warning);

  // A file that cannot be written is reported and the dialog comes again; Cancel keeps the
  // recording on the disk.
  std::optional<EcuSnapshot> ecu;
  while (std::optional<std::filesystem::path> name = AskSaveName(Msg(msgRecoverTitle), &t)) {
    if (!ecu) ecu = ecuAnswers ? TakeEcuSnapshot(program_.exchange) : EcuSnapshot{};
    if (!WriteRecoveredDataLog(*name, temp, *rec, *ecu, program_.settings.marginLeftMm,
                               program_.settings.marginTopMm, program_.services.boxes))
      continue;
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    RemoveRecordingJournal(temp);
    WriteSavCopy(*name);
    break;
  }
}

}  // namespace orv
