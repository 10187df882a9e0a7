#include "measure/ecusnapshot.h"

// Asking the ECU for what a data log file keeps of it, at the start and the save of a recording.

#include <algorithm>

#include "ecu/ecucommands.h"
#include "ecu/ecudecode.h"
#include "ecu/enginesetup.h"
#include "ecu/loadprofile.h"

namespace orv {

static_assert(std::tuple_size_v<decltype(EcuSnapshot::engineHours)> == kEngineHoursBytes);
static_assert(std::tuple_size_v<decltype(EcuSnapshot::errorBitmap)> == kErrorBitmapBytes);
static_assert(kLoadProfileBytes == kLoadProfileClasses * kLoadProfileBlockBytes);

void RefreshEcuSnapshot(Exchange& exchange, EcuSnapshot& known) {
  // The file is being saved: a silent ECU is worth telling the user about.
  if (const std::optional<Identification> id = AskIdentification(exchange, true))
    std::copy(id->words.begin(), id->words.end(), known.identWords.begin());

  if (const std::optional<EngineHoursBytes> hours = AskEngineHours(exchange))
    known.engineHours = *hours;

  if (const std::optional<IdentificationTextBytes> text = AskIdentificationText(exchange))
    known.vin = VINText(*text);

  if (const std::optional<ErrorBitmap> bitmap = AskErrorBitmap(exchange))
    known.errorBitmap = *bitmap;

  if (GovernorModeSupported(static_cast<std::uint16_t>(known.identWords[0]))) {
    if (const std::optional<std::uint8_t> mode = AskGovernorMode(exchange))
      known.engineMode = *mode;
  }

  for (int row = 0; row < kLoadProfileClasses; ++row) {
    if (const std::optional<LoadProfileBlock> block =
            AskLoadProfileBlock(exchange, static_cast<std::uint8_t>(row)))
      std::copy(
          block->begin(), block->end(),
          known.loadProfile.begin() + static_cast<std::ptrdiff_t>(row * kLoadProfileBlockBytes));
  }
}

EcuSnapshot TakeEcuSnapshot(Exchange& exchange) {
  EcuSnapshot s;
  RefreshEcuSnapshot(exchange, s);
  return s;
}

}  // namespace orv
