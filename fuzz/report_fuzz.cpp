// The report template is read from the program folder, where anything may stand in its place:
// any bytes are read as a zip package within the limits, and an accepted package is filled as
// a report and packed again without harm.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "ecu/reportfill.h"
#include "ecu/reportzip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const orv::ZipLimits limits;
  auto entries = orv::ReadZip(std::span<const std::uint8_t>(data, size), limits);
  if (!entries) return 0;
  std::size_t total = 0;
  for (const orv::ZipEntry& e : *entries) {
    if (e.data.size() > limits.maxEntryBytes) abort();
    total += e.data.size();
  }
  if (entries->size() > limits.maxEntries || total > limits.maxTotalBytes) abort();
  if (!orv::LooksLikeReportPackage(*entries)) return 0;
  orv::FillReport(*entries, "XTC<&>");
  const auto packed = orv::WriteZip(*entries, 0);
  if (!packed) return 0;
  const auto again = orv::ReadZip(*packed, limits);
  if (!again || again->size() != entries->size()) abort();
  return 0;
}
