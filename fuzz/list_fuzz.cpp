// Parameter lists come from disk and may be anything: parse, and when the list loads, write it
// back and parse that again (a written list must always be readable and read the same).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "lists/paramlist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orv::ParamList list;
  const std::span<const std::uint8_t> bytes(data, size);
  const int channelCount = size == 0 ? 1 : data[size - 1] % 17;  // also out-of-range counts
  if (orv::ParseLst(bytes, list, channelCount) != orv::LstRead::Loaded) return 0;
  for (int units : {orv::kUnitsMetric, orv::kUnitsAmerican})
    for (const auto& p : list.channels)
      (void)orv::ConvertValue(p, 0x8001, units);
  orv::ParamList again;
  again.blockVersion = list.blockVersion;
  again.LimitTexts = list.LimitTexts;  // slots the file does not carry come from the old state
  again.graphSet.Title = list.graphSet.Title;
  again.graphSet.TitleLength = list.graphSet.TitleLength;
  again.channels = list.channels;
  if (orv::ParseLst(orv::EncodeLst(list), again, channelCount) != orv::LstRead::Loaded) abort();
  // Below 100 the written list has no ListFormat and ten first-block texts.
  if (list.ListFormat >= orv::kListFormatSecondBlock) {
    if (!(again.params == list.params && again.errors == list.errors &&
          again.SlotParam == list.SlotParam && again.LimitCount == list.LimitCount &&
          again.LimitTexts == list.LimitTexts && again.key == list.key))
      abort();
  }
  return 0;
}
