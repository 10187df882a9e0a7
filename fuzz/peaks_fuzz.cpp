// The peaks cache lies in the user's folder and may be damaged or left by another version. The
// input is taken as a cache file without its checksum, which is added, so that the decoder's
// checks behind it are reached; the identity is the one the input states. An accepted file has
// its sizes in range and encodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "analysis/peaks/peakcache.h"

namespace {

std::uint64_t Le(const std::uint8_t* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = (v << 8) | p[i];
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  const std::uint64_t sum = orv::PeakCacheChecksum(bytes);
  for (int i = 0; i < 8; ++i)
    bytes.push_back(static_cast<std::uint8_t>(sum >> (8 * i)));

  // The identity the input states: magic, path length, path, size, modification time.
  orv::PeakFileId id;
  if (size >= 12) {
    const std::uint64_t length = Le(data + 8, 4);
    if (length <= size - 12 && size - 12 - length >= 16) {
      id.path.assign(reinterpret_cast<const char*>(data + 12), length);
      id.size = Le(data + 12 + length, 8);
      id.modifiedNs = static_cast<std::int64_t>(Le(data + 20 + length, 8));
    }
  }
  const auto summary = orv::DecodePeakCache(bytes, id);
  if (!summary) return 0;
  const auto n = static_cast<std::size_t>(summary->source.channelCount);
  if (n < 1 || n > 15 ||
      summary->blockLow.size() != static_cast<std::size_t>(summary->Blocks()) * n ||
      summary->groupHigh.size() != static_cast<std::size_t>(summary->Groups()) * n)
    abort();
  if (orv::EncodePeakCache(id, *summary) != bytes) abort();
  return 0;
}
