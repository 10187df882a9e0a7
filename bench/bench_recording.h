#pragma once
// A long version 1.4 recording for the benchmarks: 15 word channels with 0 to 4 fraction bits
// and values that move, one sample every 20 ms, written in large pieces.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/lebytes.h"
#include "lists/graphset.h"
#include "lists/paramlist.h"
#include "measure/datalogfile.h"

namespace orv::bench {

inline constexpr int kBenchChannels = 15;

// The folder for a benchmark's temporary files, `name` below the temporary folder when it has
// `room` bytes free, else below /var/tmp.
inline std::filesystem::path BenchFolder(const std::string& name, std::uint64_t room = 3ull << 30) {
  std::filesystem::path base = std::filesystem::temp_directory_path();
  std::error_code ec;
  const auto space = std::filesystem::space(base, ec);
  if (ec || space.available < room) base = "/var/tmp";
  return base / name;
}

// The word of channel `c` in sample `i`.
inline std::uint16_t BenchWord(std::int64_t i, int c) {
  return static_cast<std::uint16_t>(i * (c + 1) * 37 + c * 1000);
}

inline void WriteBenchRecording(const std::filesystem::path& path, std::int64_t samples) {
  const std::uint32_t key = 0x3C5A;
  LeWriter w;
  w.Bytes(kDataLogMagics[0].text);
  w.I32(static_cast<std::int32_t>(samples));
  w.U16(static_cast<std::uint16_t>(key));
  w.U32(static_cast<std::uint32_t>(samples * 20));  // 20 ms a sample
  w.U16(kBenchChannels);
  for (int i = 0; i < 4; ++i)
    w.I32(0);
  w.U8(0);
  for (int i = 0; i < 5; ++i)
    w.U16(0);
  SendStr(w, "BENCH", key);
  w.I32(0);
  w.U8(255);
  for (int i = 0; i < 100; ++i)
    w.U8(0);
  for (int c = 0; c < kBenchChannels; ++c) {
    SendStr(w, "Channel " + std::to_string(c), key);
    SendStr(w, "c" + std::to_string(c), key);
    WriteScrambledInt(w, 2, key);
    WriteScrambledInt(w, c % 3 == 0 ? 1 : 0, key);
    WriteScrambledInt(w, static_cast<std::uint32_t>(c % 5), key);
    SendStr(w, "u", key);
    SendStr(w, "u", key);
    WriteScrambledInt(w, 1000, key);
    WriteScrambledInt(w, 0, key);
  }
  w.U8(1);
  w.U8(1);
  w.U16(2024);
  TSetClass set;
  WriteGraphSetBlock(w, set);
  w.I32(10);
  w.I32(10);

  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(w.Data().data(), 1, w.Size(), f);
  // The samples in pieces of 65536 records.
  constexpr std::int64_t kPiece = 65536;
  std::vector<std::uint8_t> piece(static_cast<std::size_t>(kPiece) * kBenchChannels * 2);
  for (std::int64_t first = 0; first < samples; first += kPiece) {
    const std::int64_t n = std::min(kPiece, samples - first);
    std::size_t at = 0;
    for (std::int64_t i = first; i < first + n; ++i)
      for (int c = 0; c < kBenchChannels; ++c) {
        const std::uint16_t word = BenchWord(i, c);
        piece[at++] = static_cast<std::uint8_t>(word & 0xFF);
        piece[at++] = static_cast<std::uint8_t>(word >> 8);
      }
    if (std::fwrite(piece.data(), 1, at, f) != at) std::abort();
  }
  if (std::fclose(f) != 0) std::abort();
}

}  // namespace orv::bench
