/*
 * Loads the shipped parameter list that matches the simulated ECU's block version, then moves the
 * stage's quick clock on in 100 ms steps and reads each channel's live word from the ECU model
 * after every step. The collected little-endian words, a snapshot of the exchange and the list's
 * channels, errors and graph set go to the data log writer as one recording.
 */
#include "manual/recording.h"

// Writing a sample recording of the simulated engine for the manual's analysis pictures.

#include <vector>

#include "base/lebytes.h"
#include "lists/listlookup.h"
#include "manual/stage.h"
#include "measure/datalogfile.h"
#include "measure/ecusnapshot.h"

namespace orv::manual {

bool WriteSampleRecording(Stage& stage, const std::filesystem::path& target, int seconds) {
  Program& program = stage.program();
  ParamList list;
  if (!LoadListForVersion(stage.ecu().Config().blockVersion, program.folders, program.settings,
                          program.services.boxes, list))
    return false;
  const int channels = program.settings.channelCount;
  const EcuSnapshot snapshot = TakeEcuSnapshot(program.exchange);

  constexpr int kIntervalMs = 100;
  // For example, 120 seconds gives 120 * 1000 / 100 = 1200 steps.
  const int count = seconds * 1000 / kIntervalMs;
  LeWriter samples;
  for (int i = 0; i < count; ++i) {
    stage.clock().Advance(kIntervalMs);
    // Each step adds one 16-bit word per channel, in the list's channel order, so every row of the
    // data is `channels` words long.
    for (int c = 0; c < channels; ++c)
      samples.U16(stage.ecu().LiveWord(static_cast<std::uint16_t>(list.channels[c].Address)));
  }

  DataLogInfoSource source;
  source.listKey = list.key;
  // Derived from the step count rather than from `seconds`, so it matches the data written: 1200
  // steps give 120.0 seconds.
  source.elapsedSeconds = count * kIntervalMs / 1000.0;
  source.channelCount = channels;
  source.channels = std::span<const TDataClass>(list.channels.data(), channels);
  source.errors = list.errors;
  source.graphSet = &list.graphSet;
  source.date = stage.clock().Now();
  return WriteDataLogFile(target, snapshot, source, samples.Data(), program.services.boxes);
}

}  // namespace orv::manual
