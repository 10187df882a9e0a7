/*
 * Tests LeReader, LeWriter and the little-endian word helpers. LeReader reads fixed-width integers
 * and floats, byte runs and partial fields from a span while keeping a position. Any read that
 * does not fit must fail without touching its output or the position, and Skip, Seek and length
 * checks must not wrap near the size_t limit. LeWriter appends the same types to a growing buffer
 * and can overwrite a 32-bit field already written. Its bytes must read back through LeReader with
 * bit patterns intact.
 */
#include "base/lebytes.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace orv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The largest size_t, used as a count or offset whose sum with any position would wrap.
constexpr std::size_t kHuge = std::numeric_limits<std::size_t>::max();

// A fixed-width read on a buffer that ends exactly behind the field succeeds; one byte short it
// fails and leaves the output and the position alone. The buffers are heap blocks of exactly
// that size, so a read one past the end shows under the address sanitizer.
template <typename T>
void CheckFieldAtEnd(bool (LeReader::*read)(T&), const Bytes& field, T expected) {
  SCOPED_TRACE(testing::Message() << "width " << field.size());
  // The field starts at offset 1, so a reader that ignored its position would read the wrong
  // bytes.
  Bytes exact = {0xAA};  // one byte before the field, so the read does not start at 0
  exact.insert(exact.end(), field.begin(), field.end());
  LeReader r(exact);
  ASSERT_TRUE(r.Skip(1));
  T out{};
  ASSERT_TRUE((r.*read)(out));
  EXPECT_EQ(out, expected);
  // After a full-width read the position equals the buffer size.
  EXPECT_TRUE(r.AtEnd());

  // Dropping the last byte leaves the field one byte short.
  Bytes shortBuf(exact.begin(), exact.end() - 1);
  LeReader s(shortBuf);
  ASSERT_TRUE(s.Skip(1));
  // None of the tested fields holds 42, so an unchanged 42 proves the failed read wrote nothing.
  const T sentinel = static_cast<T>(42);
  T untouched = sentinel;
  EXPECT_FALSE((s.*read)(untouched));
  EXPECT_EQ(untouched, sentinel);
  // The position stays at 1, right after the skip: a failed read consumes nothing.
  EXPECT_EQ(s.Position(), 1u);
}

TEST(LeReaderTest, FixedWidthFieldsAreLittleEndianAndStopAtTheEnd) {
  CheckFieldAtEnd(&LeReader::ReadU8, {0xFE}, std::uint8_t{0xFE});
  // Low byte first: {0x34, 0x12} reads as 0x12 * 256 + 0x34 = 0x1234.
  CheckFieldAtEnd(&LeReader::ReadU16, {0x34, 0x12}, std::uint16_t{0x1234});
  CheckFieldAtEnd(&LeReader::ReadI16, {0x00, 0x80}, std::int16_t{-32768});
  // Signed reads are two's complement: the bytes FE FF form 0xFFFE, which as int16 is -2.
  CheckFieldAtEnd(&LeReader::ReadI16, {0xFE, 0xFF}, std::int16_t{-2});
  CheckFieldAtEnd(&LeReader::ReadU32, {0x78, 0x56, 0x34, 0x12}, std::uint32_t{0x12345678});
  CheckFieldAtEnd(&LeReader::ReadI32, {0xFF, 0xFF, 0xFF, 0x80}, std::int32_t{-2130706433});
  CheckFieldAtEnd(&LeReader::ReadF32, {0x00, 0x00, 0x80, 0x3F}, 1.0f);
  CheckFieldAtEnd(&LeReader::ReadF64, {0, 0, 0, 0, 0, 0, 0x04, 0xC0}, -2.5);
}

TEST(LeReaderTest, FailedReadKeepsThePositionForTheNextRead) {
  const Bytes data = {1, 0, 0, 0, 7};
  LeReader r(data);
  std::uint32_t u32 = 0;
  ASSERT_TRUE(r.ReadU32(u32));
  std::uint16_t u16 = 0;
  // After four bytes only one remains, so the two-byte read fails, yet that byte is still there
  // for the 8-bit read.
  EXPECT_FALSE(r.ReadU16(u16));
  EXPECT_EQ(r.Position(), 4u);
  EXPECT_EQ(r.Remaining(), 1u);
  std::uint8_t u8 = 0;
  ASSERT_TRUE(r.ReadU8(u8));
  EXPECT_EQ(u8, 7);
  EXPECT_FALSE(r.ReadU8(u8));
  // The failed read at the end leaves u8 at its earlier 7.
  EXPECT_EQ(u8, 7);
}

TEST(LeReaderTest, EmptyBufferReadsNothing) {
  LeReader r(std::span<const std::uint8_t>{});
  std::uint8_t u8 = 9;
  EXPECT_TRUE(r.AtEnd());
  EXPECT_FALSE(r.ReadU8(u8));
  EXPECT_EQ(u8, 9);
  std::string s = "keep";
  EXPECT_TRUE(r.ReadBytes(0, s));
  // A zero-length read succeeds even on an empty buffer and replaces the string's content rather
  // than appending to it.
  EXPECT_EQ(s, "");
}

TEST(LeReaderTest, ReadBytesCopiesExactlyOrNothing) {
  const Bytes data = {'a', 'b', 'c', 'd'};
  struct Case {
    std::size_t skip, n;
    bool ok;
    std::string want;
  };
  const std::vector<Case> cases = {
      {0, 4, true, "abcd"}, {1, 3, true, "bcd"},  {4, 0, true, ""},
      {1, 4, false, "old"}, {4, 1, false, "old"}, {2, kHuge, false, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "skip " << c.skip << " n " << c.n);
    LeReader r(data);
    ASSERT_TRUE(r.Skip(c.skip));
    std::string text = "old";
    Bytes raw = {'o', 'l', 'd'};
    // On failure the string keeps "old": the copy is all or nothing.
    EXPECT_EQ(r.ReadBytes(c.n, text), c.ok);
    EXPECT_EQ(text, c.want);
    EXPECT_EQ(r.Position(), c.ok ? c.skip + c.n : c.skip);
    // Seek back, so the vector overload reads the same range.
    r.Seek(c.skip);
    EXPECT_EQ(r.ReadBytes(c.n, raw), c.ok);
    EXPECT_EQ(std::string(raw.begin(), raw.end()), c.want);
  }
}

TEST(LeReaderTest, SkipAndSeekStayInsideTheBuffer) {
  const Bytes data = {1, 2, 3};
  LeReader r(data);
  EXPECT_TRUE(r.Skip(3));
  EXPECT_TRUE(r.AtEnd());
  EXPECT_FALSE(r.Skip(1));
  EXPECT_TRUE(r.Seek(1));
  EXPECT_FALSE(r.Skip(kHuge));  // must not wrap around
  EXPECT_EQ(r.Position(), 1u);
  // 4 lies past the 3-byte end, while 3, the end itself, is allowed below.
  EXPECT_FALSE(r.Seek(4));
  EXPECT_FALSE(r.Seek(kHuge));
  EXPECT_EQ(r.Position(), 1u);
  EXPECT_TRUE(r.Seek(3));
  EXPECT_TRUE(r.AtEnd());
  std::uint8_t b = 0;
  ASSERT_TRUE(r.Seek(2));
  ASSERT_TRUE(r.ReadU8(b));
  EXPECT_EQ(b, 3);
}

TEST(LeReaderTest, ReadPartialKeepsTheBytesAFieldCutShortHas) {
  const Bytes data = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99};
  struct Case {
    std::size_t start, size;
    std::uint64_t want;
    std::size_t count;
  };
  // Bytes join low first: start 7 with size 4 finds only 0x88 and 0x99, giving 0x9988 with count
  // 2.
  const std::vector<Case> cases = {
      {0, 1, 0x11, 1},   {0, 4, 0x44332211, 4}, {1, 8, 0x9988776655443322, 8},
      {7, 4, 0x9988, 2},                // cut short by the end
      {8, 8, 0x99, 1},   {9, 2, 0, 0},  // at the end: zero, nothing read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " size " << c.size);
    LeReader r(data);
    ASSERT_TRUE(r.Seek(c.start));
    std::uint64_t out = 0xDEAD;
    // The return is the number of bytes actually read, and the position moves on by exactly that.
    EXPECT_EQ(r.ReadPartial(c.size, out), c.count);
    EXPECT_EQ(out, c.want);
    EXPECT_EQ(r.Position(), c.start + c.count);
  }
}

TEST(LeReaderTest, ReadPartialRejectsSizesOutsideOneToEight) {
  const Bytes data(16, 0xFF);
  // 0 and 9 lie just outside 1 to 8, the widths a uint64 can hold; kHuge checks that no arithmetic
  // on the size wraps.
  for (const std::size_t size : {std::size_t{0}, std::size_t{9}, kHuge}) {
    SCOPED_TRACE(size);
    LeReader r(data);
    std::uint64_t out = 0xDEAD;
    EXPECT_EQ(r.ReadPartial(size, out), 0u);
    // A rejected size leaves out at 0xDEAD, whereas a valid size at the end sets it to 0.
    EXPECT_EQ(out, 0xDEADu);
    EXPECT_EQ(r.Position(), 0u);
  }
}

TEST(LeWriterTest, WritesLittleEndianBytes) {
  LeWriter w;
  w.U8(0x01);
  w.U16(0x0302);
  w.I16(-2);
  w.U32(0x07060504);
  w.I32(-1);
  w.F32(1.0f);
  w.F64(-2.5);
  // Text goes in without a terminator: "ab" adds exactly two bytes.
  w.Bytes(std::string_view("ab"));
  const Bytes raw = {0xC0, 0xC1};
  w.Bytes(raw);
  const Bytes want = {0x01, 0x02, 0x03, 0xFE, 0xFF, 0x04, 0x05, 0x06, 0x07, 0xFF,
                      0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0,    0,    0,
                      0,    0,    0,    0x04, 0xC0, 'a',  'b',  0xC0, 0xC1};
  // Data, Size and Take agree on the 29 bytes: 1 + 2 + 2 + 4 + 4 + 4 + 8 + 2 + 2.
  EXPECT_EQ(w.Data(), want);
  EXPECT_EQ(w.Size(), want.size());
  EXPECT_EQ(w.Take(), want);
}

TEST(LeWriterTest, ValuesRoundTripThroughTheReader) {
  // A quiet NaN with payload bits set; every NaN compares unequal to itself, so the check compares
  // bit patterns instead.
  const float nanWithPayload = std::bit_cast<float>(std::uint32_t{0x7FC12345});
  LeWriter w;
  w.U16(65535);
  w.I16(std::numeric_limits<std::int16_t>::min());
  w.U32(0xFFFFFFFFu);
  w.I32(std::numeric_limits<std::int32_t>::min());
  w.F32(nanWithPayload);
  // -0.0 equals 0.0 under ==, so the sign is checked with signbit.
  w.F64(-0.0);
  // The smallest subnormal double, which must come back exactly rather than as zero.
  w.F64(std::numeric_limits<double>::denorm_min());
  const Bytes data = w.Take();

  LeReader r(data);
  std::uint16_t u16 = 0;
  std::int16_t i16 = 0;
  std::uint32_t u32 = 0;
  std::int32_t i32 = 0;
  float f32 = 0;
  double negZero = 0, tiny = 0;
  ASSERT_TRUE(r.ReadU16(u16) && r.ReadI16(i16) && r.ReadU32(u32) && r.ReadI32(i32) &&
              r.ReadF32(f32) && r.ReadF64(negZero) && r.ReadF64(tiny));
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(u16, 65535);
  EXPECT_EQ(i16, std::numeric_limits<std::int16_t>::min());
  EXPECT_EQ(u32, 0xFFFFFFFFu);
  EXPECT_EQ(i32, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(std::bit_cast<std::uint32_t>(f32), 0x7FC12345u);  // bit pattern, payload and all
  EXPECT_TRUE(std::signbit(negZero));
  EXPECT_EQ(tiny, std::numeric_limits<double>::denorm_min());
}

TEST(LeWriterTest, PatchU32OnlyInsideWhatWasWritten) {
  struct Case {
    std::size_t pos;
    bool ok;
    Bytes want;
  };
  // The writer holds 6 bytes, so a 4-byte patch fits only at positions 0 to 2; positions 3 and 6
  // fail and leave every byte zero.
  const std::vector<Case> cases = {
      {0, true, {0x04, 0x03, 0x02, 0x01, 0, 0}},
      {2, true, {0, 0, 0x04, 0x03, 0x02, 0x01}},
      {3, false, {0, 0, 0, 0, 0, 0}},
      {6, false, {0, 0, 0, 0, 0, 0}},
      {kHuge - 1, false, {0, 0, 0, 0, 0, 0}},  // pos + 4 would wrap around
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos);
    LeWriter w;
    w.U16(0);
    w.U32(0);
    // A patch overwrites in place and never changes the size.
    EXPECT_EQ(w.PatchU32(c.pos, 0x01020304), c.ok);
    EXPECT_EQ(w.Data(), c.want);
  }
}

// The word helpers take the low byte first and agree with the reader and the writer.
TEST(LeWordTest, LowByteFirstAndSameAsReaderAndWriter) {
  constexpr std::array<std::uint8_t, 8> kBytes = {0x01, 0x82, 0x03, 0x84, 0x05, 0x86, 0x07, 0xF8};
  // static_assert makes the loads run at compile time; 0x8201 takes 0x01 as its low byte and 0x82
  // as its high one.
  static_assert(LoadLe16(kBytes.data()) == 0x8201);
  static_assert(LoadLe32(kBytes.data()) == 0x84038201u);
  static_assert(LoadLe64(kBytes.data()) == 0xF807860584038201ull);
  // Le16Of takes the low byte first.
  static_assert(Le16Of(0xFF, 0x00) == 0x00FF);

  LeReader r(kBytes);
  std::uint16_t u16 = 0;
  ASSERT_TRUE(r.ReadU16(u16));
  EXPECT_EQ(u16, LoadLe16(kBytes.data()));

  // Values with only the low or only the high byte set catch a store that swaps them.
  for (const std::uint16_t v : {std::uint16_t{0}, std::uint16_t{0x00FF}, std::uint16_t{0xFF00},
                                std::uint16_t{0x1234}, std::uint16_t{0xFFFF}}) {
    SCOPED_TRACE(v);
    LeWriter w;
    w.U16(v);
    std::array<std::uint8_t, 2> stored{};
    StoreLe16(stored.data(), v);
    // StoreLe16 must write the same two bytes as LeWriter::U16, and LoadLe16 must undo it.
    EXPECT_EQ(Bytes(stored.begin(), stored.end()), w.Data());
    EXPECT_EQ(LoadLe16(stored.data()), v);
  }
}

}  // namespace
}  // namespace orv
