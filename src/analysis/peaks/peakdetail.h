#pragma once
// Small helpers shared by the summary's build and its use; not part of the interface.

#include <bit>
#include <cstdint>
#include <span>

#include "analysis/peaks/peaksummary.h"

namespace orv::peakdetail {

inline std::uint16_t KeyOf(PeakKey k, std::uint16_t word) {
  return static_cast<std::uint16_t>((word & k.mask) + k.add);
}

inline std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
  return a / b + (a % b != 0 ? 1 : 0);
}

// Little-endian words from the file's bytes, in place.
inline void WordsFromFile(std::span<std::uint16_t> words) {
  if constexpr (std::endian::native == std::endian::big) {
    for (std::uint16_t& w : words)
      w = static_cast<std::uint16_t>((w >> 8) | (w << 8));
  }
}

}  // namespace orv::peakdetail
