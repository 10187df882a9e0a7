#pragma once
// A file's bytes, and the words of a data log file's samples, for checking what was written.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "measure/recordedheader.h"

namespace orv::test {

inline std::vector<std::uint8_t> FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The words of a data log file's samples, record after record.
inline std::vector<std::uint16_t> SampleWords(const std::filesystem::path& p,
                                              const RecordedHeader& h) {
  const std::vector<std::uint8_t> bytes = FileBytes(p);
  std::vector<std::uint16_t> words;
  for (std::size_t i = h.FirstSampleOffset; i + 1 < bytes.size(); i += 2)
    words.push_back(static_cast<std::uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
  return words;
}

}  // namespace orv::test
