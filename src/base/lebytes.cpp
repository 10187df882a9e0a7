/*
 * Implements the little-endian reader and writer. Every fixed-width read goes through ReadFixed,
 * which checks the room left, builds the value with Assemble, and only then stores it and advances
 * the position, so a failed read changes nothing. ReadBytes, Skip and Seek check against Remaining
 * or the size in the same way. The writer appends through Append, lowest byte first, and PatchU32
 * rewrites four bytes that were already written.
 */
#include "base/lebytes.h"

#include <bit>
#include <type_traits>

namespace orv {

namespace {

// Assembles `n` (at most 8) little-endian bytes; the caller has checked that they exist.
std::uint64_t Assemble(const std::uint8_t* p, std::size_t n) {
  // Starting from zero keeps the bytes above `n` at zero, which ReadPartial relies on for a
  // cut-short field: with n 2, the bytes 34 12 give 0x1234.
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i)
    v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return v;
}

// Writes the low `n` bytes of `v`, lowest first: for v 0x1234 and n 2 it appends 34, then 12.
void Append(std::vector<std::uint8_t>& out, std::uint64_t v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Every fixed-width read goes through here: all of the field must lie inside the buffer.
template <typename T>
bool ReadFixed(std::span<const std::uint8_t> data, std::size_t& pos, T& out) {
  constexpr std::size_t n = sizeof(T);
  // Subtracting cannot wrap, because pos never exceeds the size: Seek and every advance keep it
  // inside.
  if (data.size() - pos < n) return false;
  const std::uint64_t v = Assemble(data.data() + pos, n);
  if constexpr (std::is_same_v<T, float>) {
    // A float's four bytes sit in the low half of `v`; narrowing first gives bit_cast a source of
    // the matching width.
    out = std::bit_cast<float>(static_cast<std::uint32_t>(v));
  } else if constexpr (std::is_same_v<T, double>) {
    out = std::bit_cast<double>(v);
  } else {
    // Unsigned to signed of the same width is modular since C++20.
    out = static_cast<T>(static_cast<std::make_unsigned_t<T>>(v));
  }
  // The position moves only after `out` is set, so a failed read leaves both untouched.
  pos += n;
  return true;
}

}  // namespace

bool LeReader::ReadU8(std::uint8_t& out) {
  return ReadFixed(data_, pos_, out);
}
bool LeReader::ReadU16(std::uint16_t& out) {
  return ReadFixed(data_, pos_, out);
}
bool LeReader::ReadI16(std::int16_t& out) {
  return ReadFixed(data_, pos_, out);
}
bool LeReader::ReadU32(std::uint32_t& out) {
  return ReadFixed(data_, pos_, out);
}
bool LeReader::ReadI32(std::int32_t& out) {
  return ReadFixed(data_, pos_, out);
}
bool LeReader::ReadF32(float& out) {
  return ReadFixed(data_, pos_, out);
}
bool LeReader::ReadF64(double& out) {
  return ReadFixed(data_, pos_, out);
}

bool LeReader::ReadBytes(std::size_t n, std::vector<std::uint8_t>& out) {
  if (n > Remaining()) return false;
  const auto first = data_.begin() + static_cast<std::ptrdiff_t>(pos_);
  out.assign(first, first + static_cast<std::ptrdiff_t>(n));
  pos_ += n;
  return true;
}

bool LeReader::ReadBytes(std::size_t n, std::string& out) {
  if (n > Remaining()) return false;
  out.assign(reinterpret_cast<const char*>(data_.data() + pos_), n);
  pos_ += n;
  return true;
}

bool LeReader::Skip(std::size_t n) {
  if (n > Remaining()) return false;
  pos_ += n;
  return true;
}

bool LeReader::Seek(std::size_t pos) {
  if (pos > data_.size()) return false;
  pos_ = pos;
  return true;
}

std::size_t LeReader::ReadPartial(std::size_t size, std::uint64_t& out) {
  // At the end, `present` is 0, Assemble adds no byte and `out` becomes 0.
  if (size < 1 || size > 8) return 0;
  const std::size_t present = size < Remaining() ? size : Remaining();
  out = Assemble(data_.data() + pos_, present);
  pos_ += present;
  return present;
}

void LeWriter::U8(std::uint8_t v) {
  data_.push_back(v);
}
void LeWriter::U16(std::uint16_t v) {
  Append(data_, v, 2);
}
void LeWriter::I16(std::int16_t v) {
  // The value is written as its two's-complement bit pattern: -1 becomes 0xFFFF and writes FF FF.
  Append(data_, static_cast<std::uint16_t>(v), 2);
}
void LeWriter::U32(std::uint32_t v) {
  Append(data_, v, 4);
}
void LeWriter::I32(std::int32_t v) {
  Append(data_, static_cast<std::uint32_t>(v), 4);
}
void LeWriter::F32(float v) {
  Append(data_, std::bit_cast<std::uint32_t>(v), 4);
}
void LeWriter::F64(double v) {
  Append(data_, std::bit_cast<std::uint64_t>(v), 8);
}

void LeWriter::Bytes(std::span<const std::uint8_t> bytes) {
  data_.insert(data_.end(), bytes.begin(), bytes.end());
}

void LeWriter::Bytes(std::string_view bytes) {
  for (const char c : bytes)
    data_.push_back(static_cast<std::uint8_t>(c));
}

bool LeWriter::PatchU32(std::size_t pos, std::uint32_t v) {
  // The first test keeps the subtraction from wrapping. With 6 bytes written, pos 2 fits (bytes 2
  // to 5) and pos 3 fails.
  if (pos > data_.size() || data_.size() - pos < 4) return false;
  for (std::size_t i = 0; i < 4; ++i)
    data_[pos + i] = static_cast<std::uint8_t>(v >> (8 * i));
  return true;
}

}  // namespace orv
