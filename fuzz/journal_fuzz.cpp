// A recording's journal is read back after a crash, so it may be cut short or spoiled anywhere:
// any bytes are decoded; an accepted journal has its counts in range and encodes back to a
// journal that decodes to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "measure/recordingjournal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto journal = orv::DecodeRecordingJournal(std::span<const std::uint8_t>(data, size));
  if (!journal) return 0;
  if (journal->channels.empty() || journal->channels.size() > orv::kListSlots ||
      journal->errors.size() > 128)
    abort();
  const auto again = orv::DecodeRecordingJournal(orv::EncodeRecordingJournal(*journal));
  if (!again || again->channels != journal->channels || again->errors != journal->errors ||
      again->listKey != journal->listKey || again->sampleIntervalMs != journal->sampleIntervalMs ||
      again->measuredSamples != journal->measuredSamples ||
      again->measuredMs != journal->measuredMs)
    abort();
  return 0;
}
