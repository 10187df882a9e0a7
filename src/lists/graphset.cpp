#include "lists/graphset.h"

// The graph set's byte form: the block written and read, and graph set files read.

#include <cmath>
#include <limits>

namespace orv {

std::int32_t ScaleToStored(float scale) {
  // Double precision on purpose: the float product would round 0.29f x 100 up to 29.
  const double product = std::trunc(static_cast<double>(scale) * 100.0);
  if (std::isnan(product)) return 0;
  if (product >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (product <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(product);
}

float ScaleFromStored(std::uint32_t stored) {
  float scale = static_cast<float>(static_cast<double>(stored) * 0.01);
  // The float nearest to a hundredth may lie just below it and would be written back one
  // hundredth smaller, so that every load and save of a list or graph set lowered the scale a
  // little more. Take the neighbouring float that is written back as it was read.
  if (stored <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
    const auto want = static_cast<std::int32_t>(stored);
    for (int i = 0; i < 4 && ScaleToStored(scale) < want; ++i)
      scale = std::nextafter(scale, std::numeric_limits<float>::infinity());
  }
  return scale;
}

void WriteGraphSetBlock(LeWriter& w, TSetClass& set) {
  if (set.Title.size() > kMaxGraphTitle) set.Title.resize(kMaxGraphTitle);
  set.TitleLength = static_cast<std::int32_t>(set.Title.size() + 1);
  for (auto v : set.Select)
    w.I32(v);
  for (auto v : set.Axis)
    w.I32(v);
  for (auto v : set.Scale)
    w.I32(ScaleToStored(v));
  for (auto v : set.Displ)
    w.I32(v);
  for (auto v : set.Color)
    w.I32(v);
  for (auto v : set.LineStyle)
    w.U8(v);
  w.I32(set.TitleLength);
  w.Bytes(set.Title);
  w.U8(0);
  w.U8(set.OneForAll);
}

std::vector<std::uint8_t> EncodeGraphSetBlock(TSetClass& set) {
  LeWriter w;
  WriteGraphSetBlock(w, set);
  return w.Take();
}

namespace {

// Reads the block into `set` field by field; stops at the first field that does not fit.
// Returns Complete, Short (fields before the cut were taken) or BadTitle (the title length
// field was read but is out of range; fields before it were taken).
GraphSetFileRead ReadFields(LeReader& r, TSetClass& set) {
  auto ints = [&r](std::array<std::int32_t, kGraphSlots>& a) {
    for (auto& v : a)
      if (!r.ReadI32(v)) return false;
    return true;
  };
  if (!ints(set.Select) || !ints(set.Axis)) return GraphSetFileRead::Short;
  for (auto& v : set.Scale) {
    std::uint32_t stored = 0;
    if (!r.ReadU32(stored)) return GraphSetFileRead::Short;
    v = ScaleFromStored(stored);
  }
  if (!ints(set.Displ) || !ints(set.Color)) return GraphSetFileRead::Short;
  for (auto& v : set.LineStyle)
    if (!r.ReadU8(v)) return GraphSetFileRead::Short;
  std::int32_t length = 0;
  if (!r.ReadI32(length)) return GraphSetFileRead::Short;
  if (length < 1 || length > static_cast<std::int32_t>(kMaxGraphTitle + 1))
    return GraphSetFileRead::BadTitle;
  std::string title;
  if (!r.ReadBytes(static_cast<std::size_t>(length), title)) return GraphSetFileRead::Short;
  // The last of the L bytes is the terminator's place, whatever it holds: a title never grows
  // beyond L - 1 characters, so it fits a block again when written back.
  title.pop_back();
  if (const auto zero = title.find('\0'); zero != std::string::npos) title.resize(zero);
  set.TitleLength = length;
  set.Title = std::move(title);
  if (!r.ReadU8(set.OneForAll)) return GraphSetFileRead::Short;
  return GraphSetFileRead::Complete;
}

}  // namespace

bool ReadGraphSetBlock(LeReader& r, TSetClass& set) {
  LeReader probe = r;
  TSetClass read = set;
  if (ReadFields(probe, read) != GraphSetFileRead::Complete) return false;
  set = std::move(read);
  r = probe;
  return true;
}

GraphSetFileRead ReadGraphSetFile(std::span<const std::uint8_t> bytes, TSetClass& set) {
  LeReader r(bytes);
  TSetClass read = set;
  const auto result = ReadFields(r, read);
  if (result != GraphSetFileRead::BadTitle) set = std::move(read);
  return result;
}

}  // namespace orv
