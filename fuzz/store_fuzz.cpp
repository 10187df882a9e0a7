// Any bytes in the settings store: the read stays inside the bytes and every table index that
// comes out lies inside its table.

#include <cstdint>
#include <cstdlib>

#include "common/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orv::Settings s{};
  orv::DecodeStore({data, size}, s);
  orv::RepairSettings(s);
  if (s.sampleRateIndex < 0 || s.sampleRateIndex >= static_cast<int>(orv::kSampleRatesMs.size()))
    std::abort();
  if (s.logLimitIndex < 0 || s.logLimitIndex >= static_cast<int>(orv::kLogLimitsMin.size()))
    std::abort();
  if (s.channelCount < 1 || s.channelCount > orv::kMaxChannels) std::abort();
  if (s.lastFileName.size() > orv::kMaxLastFileName) std::abort();
  // What is read back is written the same way again.
  orv::Settings again{};
  orv::DecodeStore(orv::EncodeStore(s), again);
  if (!(again == s)) std::abort();
  return 0;
}
