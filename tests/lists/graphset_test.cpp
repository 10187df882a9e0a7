#include "lists/graphset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace orv {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::int32_t I32At(const Bytes& b, std::size_t at) {
  return static_cast<std::int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                                   (static_cast<std::uint32_t>(b[at + 3]) << 24));
}

TSetClass FullSet() {
  TSetClass s;
  for (int i = 0; i < kGraphSlots; ++i) {
    const auto k = static_cast<std::size_t>(i);
    s.Select[k] = i % 2;
    s.Axis[k] = (i + 1) % 2;
    s.Scale[k] = 0.5f * static_cast<float>(i + 1);
    s.Displ[k] = i - 7;
    s.Color[k] = 0x00FF0000 | i;
    s.LineStyle[k] = static_cast<std::uint8_t>(i % 4);
  }
  s.Title = "Run \xE4";
  s.OneForAll = 1;
  return s;
}

TEST(GraphSetBlock, Layout) {
  TSetClass s = FullSet();
  s.Title = "abc";
  s.Scale[0] = 1.5f;
  s.Scale[1] = 0.29f;
  const Bytes b = EncodeGraphSetBlock(s);
  ASSERT_EQ(b.size(), 324u);
  EXPECT_EQ(s.TitleLength, 4);
  EXPECT_EQ(I32At(b, 0 + 4 * 1), 1);             // Select[1]
  EXPECT_EQ(I32At(b, 60 + 4 * 13), 0);           // Axis[13]
  EXPECT_EQ(I32At(b, 120), 150);                 // Scale[0] 1.5
  EXPECT_EQ(I32At(b, 124), 28);                  // Scale[1] 0.29 truncated
  EXPECT_EQ(I32At(b, 180 + 4 * 14), 7);          // Displ[14]
  EXPECT_EQ(I32At(b, 240 + 4 * 3), 0x00FF0003);  // Color[3]
  EXPECT_EQ(b[300 + 3], 3);                      // LineStyle[3]
  EXPECT_EQ(I32At(b, 315), 4);
  EXPECT_EQ(std::string(b.begin() + 319, b.begin() + 323), std::string("abc\0", 4));
  EXPECT_EQ(b[323], 1);  // OneForAll

  TSetClass empty;
  EXPECT_EQ(EncodeGraphSetBlock(empty).size(), 321u);
  EXPECT_EQ(empty.TitleLength, 1);
}

TEST(GraphSetBlock, ScaleConversion) {
  struct Case {
    float scale;
    std::int32_t stored;
  };
  const std::vector<Case> cases = {
      {1.5f, 150},
      {0.29f, 28},  // just below 29 as a float
      {0.01f, 0},   // also just below
      {0.25f, 25},
      {0.0f, 0},
      {-2.5f, -250},
      {1e20f, std::numeric_limits<std::int32_t>::max()},
      {-1e20f, std::numeric_limits<std::int32_t>::min()},
      {std::nanf(""), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScaleToStored(c.scale), c.stored) << c.scale;
  EXPECT_FLOAT_EQ(ScaleFromStored(150), 1.5f);
  EXPECT_FLOAT_EQ(ScaleFromStored(28), 0.28f);
  // Stored integers are read unsigned: a negative scale does not come back negative.
  EXPECT_FLOAT_EQ(ScaleFromStored(static_cast<std::uint32_t>(-250)),
                  static_cast<float>(4294967046.0 * 0.01));
}

TEST(GraphSetBlock, RoundTripKeepsAllFifteenSlots) {
  TSetClass written = FullSet();
  LeWriter w;
  WriteGraphSetBlock(w, written);
  w.U8(0xEE);  // whatever follows the block in a data log file
  TSetClass read;
  LeReader r(w.Data());
  ASSERT_TRUE(ReadGraphSetBlock(r, read));
  EXPECT_EQ(read, written);
  EXPECT_EQ(r.Position(), w.Size() - 1);
}

TEST(GraphSetBlock, LongTitleIsCut) {
  TSetClass s;
  s.Title = std::string(300, 't');
  const Bytes b = EncodeGraphSetBlock(s);
  EXPECT_EQ(b.size(), 320u + 256u);
  EXPECT_EQ(s.Title.size(), 255u);
  EXPECT_EQ(s.TitleLength, 256);
  TSetClass read;
  LeReader r(b);
  ASSERT_TRUE(ReadGraphSetBlock(r, read));
  EXPECT_EQ(read.Title, std::string(255, 't'));
}

TEST(GraphSetBlock, TitleEndsAtItsFirstZero) {
  TSetClass s;
  Bytes b = EncodeGraphSetBlock(s);
  // Replace the empty title by the five bytes "ab", 0, "c", 0.
  b[315] = 5;
  b.insert(b.begin() + 319, {'a', 'b', 0, 'c'});
  TSetClass read;
  LeReader r(b);
  ASSERT_TRUE(ReadGraphSetBlock(r, read));
  EXPECT_EQ(read.Title, "ab");
  EXPECT_EQ(read.TitleLength, 5);
  EXPECT_TRUE(r.AtEnd());

  // Without a zero the last byte still stands for the terminator: a title of L = 256 bytes
  // keeps 255 of them, so it can be written back as it was read.
  Bytes full = EncodeGraphSetBlock(s);
  full[315] = 0;
  full[316] = 1;  // 256
  full.insert(full.begin() + 319, 255, 'x');
  full[319 + 255] = 'y';
  LeReader r2(full);
  ASSERT_TRUE(ReadGraphSetBlock(r2, read));
  EXPECT_EQ(read.Title, std::string(255, 'x'));
  TSetClass copy = read;
  EXPECT_EQ(EncodeGraphSetBlock(copy).size(), full.size());
}

// Strict reading (data log files): any flaw leaves the record and the position as they were.
TEST(GraphSetBlock, StrictReadRefusesFlawedBlocks) {
  TSetClass full = FullSet();
  const Bytes good = EncodeGraphSetBlock(full);
  std::vector<std::pair<std::string, Bytes>> cases;
  for (std::size_t n : {std::size_t{0}, std::size_t{59}, std::size_t{300}, std::size_t{318},
                        good.size() - 2, good.size() - 1}) {
    cases.push_back({"cut to " + std::to_string(n), Bytes(good.begin(), good.begin() + n)});
  }
  for (std::int32_t length : {0, -1, 257, 0x7FFFFFFF}) {
    Bytes b = good;
    for (int i = 0; i < 4; ++i)
      b[315 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
    cases.push_back({"title length " + std::to_string(length), b});
  }
  for (const auto& [what, bytes] : cases) {
    TSetClass s;
    s.Title = "old";
    const TSetClass before = s;
    LeReader r(bytes);
    EXPECT_FALSE(ReadGraphSetBlock(r, s)) << what;
    EXPECT_EQ(s, before) << what;
    EXPECT_EQ(r.Position(), 0u) << what;
  }
}

// Graph set files: a short file leaves the fields behind its end as they were.
TEST(GraphSetFile, ShortFilesKeepTheRest) {
  TSetClass full = FullSet();
  const Bytes good = EncodeGraphSetBlock(full);
  TSetClass old;
  old.Select.fill(9);
  old.Axis.fill(9);
  old.LineStyle.fill(9);
  old.Title = "old";
  old.OneForAll = 7;

  struct Case {
    std::size_t size;
    GraphSetFileRead result;
    int selectTaken;  // Select entries read
    int axisTaken;
    bool titleTaken;
    bool oneForAllTaken;
  };
  const std::vector<Case> cases = {
      {0, GraphSetFileRead::Short, 0, 0, false, false},
      {42, GraphSetFileRead::Short, 10, 0, false, false},  // 10 entries and 2 stray bytes
      {100, GraphSetFileRead::Short, 15, 10, false, false},
      {good.size() - 2, GraphSetFileRead::Short, 15, 15, false, false},
      {good.size() - 1, GraphSetFileRead::Short, 15, 15, true, false},
      {good.size(), GraphSetFileRead::Complete, 15, 15, true, true},
  };
  for (const auto& c : cases) {
    TSetClass s = old;
    EXPECT_EQ(ReadGraphSetFile(std::span(good.data(), c.size), s), c.result) << c.size;
    for (int i = 0; i < kGraphSlots; ++i) {
      const auto k = static_cast<std::size_t>(i);
      EXPECT_EQ(s.Select[k], i < c.selectTaken ? full.Select[k] : 9) << c.size << " " << i;
      EXPECT_EQ(s.Axis[k], i < c.axisTaken ? full.Axis[k] : 9) << c.size << " " << i;
    }
    EXPECT_EQ(s.Title, c.titleTaken ? full.Title : "old") << c.size;
    EXPECT_EQ(s.OneForAll, c.oneForAllTaken ? full.OneForAll : 7) << c.size;
  }

  // A title length that cannot be right: nothing is taken.
  Bytes bad = good;
  bad[315] = 0;
  bad[316] = 2;  // 512
  TSetClass s = old;
  EXPECT_EQ(ReadGraphSetFile(bad, s), GraphSetFileRead::BadTitle);
  EXPECT_EQ(s, old);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// A scale read from a file and written back stays the same, however often: no hundredth is
// lost on the way through the float.
TEST(GraphSetScale, ReadingAndWritingBackKeepsTheStoredValue) {
  for (std::uint32_t stored = 0; stored <= 200000; ++stored)
    ASSERT_EQ(ScaleToStored(ScaleFromStored(stored)), static_cast<std::int32_t>(stored)) << stored;
}

}  // namespace
}  // namespace orv
