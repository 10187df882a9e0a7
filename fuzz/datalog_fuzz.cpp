// Data log files come from the user: read the header of any bytes, and when a file is accepted
// (or cut short and its whole samples taken) its counts must lie inside the limits, its samples
// inside the file, and the text export's
// header and first sample lines must be writable from it, numbers formatted exactly as the
// number pictures format them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "analysis/textexport.h"
#include "base/picture.h"
#include "lists/paramlist.h"
#include "measure/datalogfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto strict = orv::ReadDataLogHeader(bytes);
  if (!strict && !(strict.refusal == orv::NotDataFileMessage())) abort();
  if (strict.cut &&
      (strict.cut->SampleCount < 1 || strict.cut->SampleCount >= strict.cut->PromisedSamples))
    abort();
  const auto read = orv::WithWholeSamples(strict);
  // Reading only the head of the file must decide the same way.
  const auto head = bytes.first(std::min(size, orv::kMaxDataLogHeaderBytes));
  const auto fromHead = orv::WithWholeSamples(orv::ReadDataLogHeader(head, size));
  if (static_cast<bool>(read) != static_cast<bool>(fromHead)) abort();
  if (!read) return 0;
  const orv::RecordedHeader& h = *read.header;
  if (!(h == *fromHead.header)) abort();
  if (h.ChannelCount < 1 || h.ChannelCount > 15 || h.ErrorCodes.size() > 128 || h.SampleCount < 0)
    abort();
  if (h.FirstSampleOffset > orv::kMaxDataLogHeaderBytes ||
      h.FirstSampleOffset + static_cast<std::uint64_t>(h.SampleCount) * h.SampleRecordBytes() >
          size)
    abort();
  if (h.Vin.size() > 255 || h.GraphSet.Title.size() > 255) abort();
  if (h.SampleCount == 0 && h.FormatVersion >= 12 && h.Interval != 0) abort();

  const std::string text = orv::TextExportHeader(h);
  if (text.empty() || text.back() != '\n') abort();

  // The first samples as the export converts and writes them.
  const std::int32_t shown = std::min<std::int32_t>(h.SampleCount, 4);
  for (std::int32_t i = 0; i < shown; ++i) {
    for (int c = 0; c < h.ChannelCount; ++c) {
      const std::uint64_t at = h.SampleOffset(static_cast<std::uint64_t>(i)) + 2u * c;
      const auto word = static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
      const double value =
          orv::ConvertValue(h.Channels[static_cast<std::size_t>(c)], word, orv::kUnitsMetric);
      std::string fast;
      orv::AppendFixedDecimals(fast, value, 2, '.');
      if (fast != orv::FormatPicture(value, "###0.00")) abort();
    }
    std::string fast;
    orv::AppendFixedDecimals(fast, h.SampleTime(static_cast<std::uint64_t>(i)), 3, '.');
    if (fast != orv::FormatPicture(h.SampleTime(static_cast<std::uint64_t>(i)), "###0.000"))
      abort();
  }
  return 0;
}
