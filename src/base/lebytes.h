#pragma once
// Little-endian reading and writing of the fixed-width fields of the program's files.
// The reader never reads past the end of its buffer: a read that does not fit fails,
// leaves the output and the position untouched, and returns false.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv {

// Single little-endian words at a place the caller has already checked: the bytes from `p` on
// exist. Inline and branch-free, for the loops that decode samples by the million.
constexpr std::uint16_t Le16Of(std::uint8_t lo, std::uint8_t hi) {
  return static_cast<std::uint16_t>(lo | (hi << 8));
}
constexpr std::uint16_t LoadLe16(const std::uint8_t* p) {
  return Le16Of(p[0], p[1]);
}
constexpr std::uint32_t LoadLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(LoadLe16(p)) | static_cast<std::uint32_t>(LoadLe16(p + 2))
                                                       << 16;
}
constexpr std::uint64_t LoadLe64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(LoadLe32(p)) | static_cast<std::uint64_t>(LoadLe32(p + 4))
                                                       << 32;
}
constexpr void StoreLe16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v & 0xFF);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

class LeReader {
 public:
  explicit LeReader(std::span<const std::uint8_t> data) : data_(data) {}

  std::size_t Position() const { return pos_; }
  std::size_t Size() const { return data_.size(); }
  std::size_t Remaining() const { return data_.size() - pos_; }
  bool AtEnd() const { return pos_ >= data_.size(); }

  bool ReadU8(std::uint8_t& out);
  bool ReadU16(std::uint16_t& out);
  bool ReadI16(std::int16_t& out);
  bool ReadU32(std::uint32_t& out);
  bool ReadI32(std::int32_t& out);
  bool ReadF32(float& out);
  bool ReadF64(double& out);
  // Copies exactly n bytes; fails without moving when fewer remain.
  bool ReadBytes(std::size_t n, std::vector<std::uint8_t>& out);
  bool ReadBytes(std::size_t n, std::string& out);
  bool Skip(std::size_t n);
  // Moves to an absolute position; a position past the end fails.
  bool Seek(std::size_t pos);

  // Reads up to `size` (1..8) bytes as the low-order bytes of a little-endian value; bytes
  // behind the end of the buffer count as zero. Returns how many bytes were present and moves
  // on by that many (at the end: `out` becomes 0, returns 0). A `size` outside 1..8 reads
  // nothing, leaves `out` untouched and returns 0.
  // Used for files whose rule is "a field cut short by the end keeps the bytes it has".
  std::size_t ReadPartial(std::size_t size, std::uint64_t& out);

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

class LeWriter {
 public:
  void U8(std::uint8_t v);
  void U16(std::uint16_t v);
  void I16(std::int16_t v);
  void U32(std::uint32_t v);
  void I32(std::int32_t v);
  void F32(float v);
  void F64(double v);
  void Bytes(std::span<const std::uint8_t> bytes);
  void Bytes(std::string_view bytes);
  // Overwrites already written bytes at `pos` (for counts known only at the end).
  // Returns false when the field would not lie inside what was written.
  bool PatchU32(std::size_t pos, std::uint32_t v);

  std::size_t Size() const { return data_.size(); }
  const std::vector<std::uint8_t>& Data() const { return data_; }
  std::vector<std::uint8_t> Take() { return std::move(data_); }

 private:
  std::vector<std::uint8_t> data_;
};

}  // namespace orv
