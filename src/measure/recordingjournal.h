#pragma once
// The journal of a recording: what its data log file needs and nobody can tell once the program
// is gone — the channels, the list they came from, the sample interval, the start time. It is
// written beside the temporary file when a recording starts and removed when the recording has
// been saved or discarded, so a journal found together with samples in the temporary file means
// the program did not end that recording (a crash, a kill, a power cut). Such a recording can
// still be saved as a data log file.
//
// Layout (little-endian): magic "ORV-RUN2", block version uint16, list key uint32, sample
// interval uint32 ms, start year uint16, month, day, hour, minute, second bytes, N uint16 1..15,
// N channel records (Name, Label, MetricUnit, AmericanUnit texts; Address, Kind, Shift int32;
// Signed byte; Factor, Offset uint32), error count uint16 0..128 and the error records (Text,
// Reason texts; Code int32), the graph set block, then the measured time: samples taken uint32
// and the time they took uint32 ms, as measured from the ECU's time stamps; this last record is
// rewritten in place after every sample. A text is a uint16 length 0..255 and its bytes. A
// journal "ORV-RUN1" of an earlier version has no measured time.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "base/clock.h"
#include "base/fd.h"
#include "lists/graphset.h"
#include "lists/paramlist.h"
#include "measure/datalogfile.h"

namespace orv {

struct RecordingJournal {
  std::uint16_t blockVersion = 0;
  std::uint32_t listKey = 0;
  std::uint32_t sampleIntervalMs = 0;
  LocalDateTime start;
  std::vector<TDataClass> channels;  // 1..15
  std::vector<TErrClass> errors;     // the list's error table, at most 128 entries
  TSetClass graphSet;
  // The time measured so far: `measuredSamples` samples took `measuredMs` ms. 0 samples: none
  // measured (a journal of an earlier version, or no sample taken yet).
  std::uint32_t measuredSamples = 0;
  std::uint32_t measuredMs = 0;
};

std::vector<std::uint8_t> EncodeRecordingJournal(const RecordingJournal& journal);
// All or nothing: a journal with a wrong magic, a count out of range, a text too long or bytes
// missing is not taken.
std::optional<RecordingJournal> DecodeRecordingJournal(std::span<const std::uint8_t> bytes);

// The journal's place beside the temporary file ("temp.dat" → "temp.run").
std::filesystem::path JournalPathFor(const std::filesystem::path& tempFile);

// Writes the journal for a recording into `tempFile` (atomically, on the disk on return).
bool WriteRecordingJournal(const std::filesystem::path& tempFile, const RecordingJournal& journal);
// Removes the journal: the recording is saved or was discarded.
void RemoveRecordingJournal(const std::filesystem::path& tempFile);

// Keeps the journal's measured time up to date while a recording runs. The record is rewritten
// in place without waiting for the disk: a killed program leaves the last one in the page cache,
// and a power cut leaves an older one whose time per sample still holds.
class JournalTimeWriter {
 public:
  JournalTimeWriter() = default;
  JournalTimeWriter(const JournalTimeWriter&) = delete;
  JournalTimeWriter& operator=(const JournalTimeWriter&) = delete;

  // Opens the journal of `tempFile` written by WriteRecordingJournal; false when it is missing.
  bool Open(const std::filesystem::path& tempFile);
  // `samples` samples took `seconds` seconds; ignored when the journal is not open.
  void Record(std::uint32_t samples, double seconds);
  void Close();

 private:
  UniqueFd fd_;
  long long at_ = 0;
};

// A recording the program did not end.
struct InterruptedRecording {
  RecordingJournal journal;
  // Whole samples in the temporary file; a sample cut short at its end (a kill between two
  // bytes) is not counted.
  std::uint32_t sampleCount = 0;
  // The recording's length: the time measured per sample times the whole samples, as a saved
  // recording gets it; the sample interval stands in only when no time was measured.
  double Seconds() const;
};

// The recording left in `tempFile`, when its journal is readable and at least one whole sample
// is there.
std::optional<InterruptedRecording> FindInterruptedRecording(const std::filesystem::path& tempFile);

// Saves an interrupted recording as a data log file at `target`: its samples from `tempFile`,
// the channels, list key, graph set and error table from the journal, the start day as the
// file's date, the block version of the journal, and what `ecu` holds of the ECU now (empty
// fields when it did not answer). Failures are shown as WriteDataLogFile shows them. The
// temporary file and the journal are left for the caller to remove once the file is saved.
bool WriteRecoveredDataLog(const std::filesystem::path& target,
                           const std::filesystem::path& tempFile, const InterruptedRecording& rec,
                           EcuSnapshot ecu, std::int32_t marginLeftMm, std::int32_t marginTopMm,
                           MessageBoxes& boxes);

}  // namespace orv
