#pragma once
// The graph set: how up to 15 channels of a chart are drawn (which ones, own axis, scale, zero
// line, colour, line style), the chart title and the "One for all" switch. Its byte form, the
// graph set block, is the whole of a ".grf" file and a section of every data log file:
//
//   offset  size  content
//        0    60  Select[0..14]     int32 each
//       60    60  Axis[0..14]       int32 each
//      120    60  Scale[0..14]      int32 each, trunc(Scale x 100)
//      180    60  Displ[0..14]      int32 each
//      240    60  Color[0..14]      int32 each, 0x00BBGGRR
//      300    15  LineStyle[0..14]  one byte each
//      315     4  L = title length + 1
//      319     L  title bytes, then one zero byte
//  319 + L     1  OneForAll
//
// 320 + L bytes, little-endian, no header and no padding; all 15 entries are always present,
// whatever the channel count.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/lebytes.h"

namespace orv {

inline constexpr int kGraphSlots = 15;
// The longest title a block carries (its length field L is at most 256).
inline constexpr std::size_t kMaxGraphTitle = 255;
// The fixed part of a block: everything but the title bytes.
inline constexpr std::size_t kGraphSetFixedBytes = 320;

struct TSetClass {
  std::array<std::int32_t, kGraphSlots> Select{};  // 1 = the channel is drawn
  std::array<std::int32_t, kGraphSlots> Axis{};    // 1 = the channel has its own value axis
  std::array<float, kGraphSlots> Scale{};          // value units per vertical grid division
  std::array<std::int32_t, kGraphSlots> Displ{};   // zero line, grid divisions above the time axis
  std::array<std::int32_t, kGraphSlots> Color{};   // 0x00BBGGRR
  std::array<std::uint8_t, kGraphSlots> LineStyle{};  // 0 solid, 1 dash, 2 dot, 3 dash-dot
  std::int32_t TitleLength = 0;  // Title length + 1, set whenever the set is written as a block
  std::string Title;             // Windows-1252 bytes, at most 255
  std::uint8_t OneForAll = 0;    // 1 = every channel uses channel 0's Displ

  bool operator==(const TSetClass&) const = default;
};

// The stored form of a scale: trunc(scale x 100) toward zero, computed in double precision so
// that a float lying just below a hundredth loses it (0.29f is stored as 28). Values beyond the
// int32 range are clamped, NaN gives 0.
std::int32_t ScaleToStored(float scale);
// The stored integer taken as unsigned, times 0.01.
float ScaleFromStored(std::uint32_t stored);

// Appends the block. A title longer than 255 bytes is cut to 255 in the record as well;
// TitleLength becomes the written L.
void WriteGraphSetBlock(LeWriter& w, TSetClass& set);
std::vector<std::uint8_t> EncodeGraphSetBlock(TSetClass& set);

// Reads one whole block, all or nothing: when the bytes end early or L lies outside 1..256,
// returns false and leaves both the record and the reader's position as they were.
// The title is the text of the first L - 1 bytes up to the first zero byte among them.
bool ReadGraphSetBlock(LeReader& r, TSetClass& set);

enum class GraphSetFileRead {
  Complete,  // the whole block was read
  Short,     // the bytes ended early: every field read in full was taken, the rest kept
  BadTitle,  // L outside 1..256: nothing was changed
};

// Reads a ".grf" file's bytes the forgiving way: a file shorter than its layout leaves the
// fields behind its end as they were (an array entry, the title or OneForAll is taken only when
// all its bytes are present). Bytes behind the block are ignored.
GraphSetFileRead ReadGraphSetFile(std::span<const std::uint8_t> bytes, TSetClass& set);

}  // namespace orv
