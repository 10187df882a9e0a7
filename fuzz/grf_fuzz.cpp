// Graph set blocks come from ".grf" files and data log files: read them both ways, and when a
// whole block was read, writing it back must give a block that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "lists/graphset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  orv::TSetClass lenient;
  (void)orv::ReadGraphSetFile(bytes, lenient);

  orv::TSetClass set;
  orv::LeReader r(bytes);
  if (!orv::ReadGraphSetBlock(r, set)) {
    if (r.Position() != 0) abort();
    return 0;
  }
  if (r.Position() != orv::kGraphSetFixedBytes + set.Title.size() + 1 &&
      r.Position() != orv::kGraphSetFixedBytes + static_cast<std::size_t>(set.TitleLength))
    abort();
  orv::TSetClass copy = set;
  const auto written = orv::EncodeGraphSetBlock(copy);
  orv::TSetClass back;
  orv::LeReader r2(written);
  if (!orv::ReadGraphSetBlock(r2, back) || !r2.AtEnd()) abort();
  if (back.Title != set.Title || back.Select != set.Select || back.LineStyle != set.LineStyle ||
      back.OneForAll != set.OneForAll)
    abort();
  return 0;
}
