/*
 * Tests for the parameter list file and its scrambled encoding. Integers are stored XORed with a
 * 32-bit key taken from the file head. A text is stored as a plain length that counts its
 * terminator, then its characters XORed with the key's low byte, then a plain zero. MinimalList
 * gives a file whose field offsets are the constants below, so tests patch bytes in place.
 * RichList fills every field for round trips through EncodeLst and ParseLst. ParseLst takes a
 * channel count and leaves the list loaded, with channels filled as MakeMassiv fills them.
 * ReadLstFile adds a warning box on failure, and SaveLst writes under the user folder.
 * ConvertValue and UnitText turn raw words into shown values.
 */
#include "lists/paramlist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/services.h"
#include "common/folders.h"
#include "recorders.h"
#include "temp_dir.h"

namespace orv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads four bytes little-endian, as the file stores its integers.
std::uint32_t U32At(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
// Overwrites four existing bytes little-endian. The vector is never grown, so `at + 3` must
// already lie inside it.
void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A list with one parameter and every other text empty, so that each field lies at an offset
// that can be worked out by hand:
//   51 parameter 0 (44 bytes), 95 errors (128 x 14), 1887 slots (15 x 28), 2307 OneForAll,
//   2308 LimitAddress, 2312 LimitCount, 2316 ten texts of 5 bytes, 2366 end.
constexpr std::uint32_t kKey = 0x12345678;
// The 39-byte head text plus the plain key, version and parameter count: 39 + 4 + 4 + 4 = 51.
constexpr std::size_t kParam0 = 51;
// Parameter 0 ends at 51 + 44 = 95. Each error holds two empty texts of 5 bytes and one integer,
// 14 bytes in all, so 95 + 128 × 14 = 1887.
constexpr std::size_t kSlots = 1887;
// 1887 + 15 slots × 28 bytes = 2307.
constexpr std::size_t kOneForAll = 2307;
// OneForAll is one byte and LimitAddress four, so 2307 + 1 + 4 = 2312.
constexpr std::size_t kLimitCount = 2312;
constexpr std::size_t kLimitTexts = 2316;
// 2316 + 10 empty texts × 5 bytes = 2366. This is also where a file without ListFormat ends.
constexpr std::size_t kFirstBlockEnd = 2366;

// Only the values that the layout tests look for differ from the defaults. The version 482 also
// names the file in the save failure test.
ParamList MinimalList() {
  ParamList l;
  l.key = kKey;
  l.blockVersion = 482;
  l.params.resize(1);
  l.params[0].Signed = true;
  l.graphSet.Scale[0] = 0.29f;
  l.graphSet.LineStyle[0] = 3;
  l.graphSet.OneForAll = 1;
  l.LimitAddress = 0x77;
  return l;
}

// A list that uses every field, with a second limitation block of 16 texts.
ParamList RichList() {
  // Every field is filled up to its limit: a 255-character name, all errors and slots, 16
  // limitation texts and a ListFormat that calls for the second block.
  ParamList l;
  l.key = 0xA5C3F00D;
  l.blockVersion = 520;
  l.params = {
      {"Engine speed", 0x1001, "n", 2, false, 0, "rpm", "rpm", 1000, 0},
      {"Coolant temp\xB0", 0x1002, "T", 2, true, 4,
       "\xB0"
       "C",
       "\xB0"
       "F",
       1800, 32},
      {std::string(255, 'x'), -5, "bit", 0, false, 7, "", "", 0, 0xFFFFFFFF},
  };
  for (std::size_t i = 0; i < kListErrorCount; ++i)
    l.errors[i] = {"Error " + std::to_string(i), "Reason " + std::to_string(i),
                   static_cast<std::int32_t>(i * 3 - 7)};
  for (std::size_t i = 0; i < kListSlots; ++i) {
    l.SlotParam[i] = static_cast<std::int32_t>(i % 3);
    l.graphSet.Select[i] = static_cast<std::int32_t>(i & 1);
    l.graphSet.Axis[i] = 1;
    l.graphSet.Scale[i] = i == 0 ? 1.5f : static_cast<float>(i);
    l.graphSet.Displ[i] = -static_cast<std::int32_t>(i);
    l.graphSet.Color[i] = 0x00102030 + static_cast<std::int32_t>(i);
    l.graphSet.LineStyle[i] = static_cast<std::uint8_t>(i % 4);
  }
  l.graphSet.OneForAll = 1;
  l.LimitAddress = 0x2222;
  l.LimitCount = 16;
  for (std::size_t i = 0; i < kMaxLimitTexts; ++i)
    l.LimitTexts[i] = "limit " + std::to_string(i);
  // 29 characters is the longest limitation text a reader accepts.
  l.LimitTexts[15] = std::string(29, 'z');
  l.ListFormat = 100;
  return l;
}

// What a reader holds after loading `written` into a fresh list.
ParamList Loaded(ParamList written, int channelCount) {
  // ParseLst sets loaded and fills the channels for the given count, so a parsed list is compared
  // against the written one after these same two steps.
  written.loaded = true;
  MakeMassiv(written, channelCount);
  return written;
}

// The length field 3 for "AB" counts the terminator, and the empty text still takes a length of 1
// and one zero byte.
TEST(ScrambledEncoding, HandComputedBytes) {
  LeWriter w;
  WriteScrambledInt(w, 5, kKey);
  SendStr(w, "AB", kKey);
  SendStr(w, "", kKey);
  // 5 ^ 0x12345678 = 0x1234567D; 'A' ^ 0x78 = 0x39, 'B' ^ 0x78 = 0x3A; the terminator is plain.
  const Bytes expected = {0x7D, 0x56, 0x34, 0x12, 0x03, 0x00, 0x00, 0x00,
                          0x39, 0x3A, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(w.Data(), expected);

  LeReader r(w.Data());
  std::uint32_t v = 0;
  std::string a, b;
  ASSERT_TRUE(ReadScrambledInt(r, kKey, v));
  ASSERT_TRUE(GetStr(r, a, kKey));
  ASSERT_TRUE(GetStr(r, b, kKey));
  EXPECT_EQ(v, 5u);
  EXPECT_EQ(a, "AB");
  EXPECT_EQ(b, "");
  // Reading must use exactly the 16 written bytes, with nothing left over.
  EXPECT_TRUE(r.AtEnd());
}

// A key of 0 leaves the bytes plain. maxChars counts characters without the terminator: a length
// field of 3 holds two characters, so a limit of 2 passes and a limit of 1 fails.
TEST(ScrambledEncoding, TextLimits) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::size_t maxChars;
    bool ok;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"length field 0", {0, 0, 0, 0}, 255, false, ""},
      {"longer than allowed", {3, 0, 0, 0, 'a', 'b', 0}, 1, false, ""},
      {"exactly the limit", {3, 0, 0, 0, 'a', 'b', 0}, 2, true, "ab"},
      {"ends early", {4, 0, 0, 0, 'a', 'b'}, 255, false, ""},
      {"length cut short", {4, 0}, 255, false, ""},
      {"inner zero ends the text", {4, 0, 0, 0, 'a', 0, 'c', 0}, 255, true, "a"},
      {"huge length", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, 255, false, ""},
  };
  for (const auto& c : cases) {
    LeReader r(c.bytes);
    std::string out = "before";
    EXPECT_EQ(GetStr(r, out, 0, c.maxChars), c.ok) << c.what;
    EXPECT_EQ(out, c.ok ? c.text : "before") << c.what;
    // Success takes the whole case. Any failure puts the position back to 0 and leaves the output
    // as it was.
    EXPECT_EQ(r.Position(), c.ok ? c.bytes.size() : 0u) << c.what;
  }
}

// The writer cuts a text at 255 characters and at its first zero, so what it writes is always what
// GetStr accepts.
TEST(ScrambledEncoding, WriterCutsTextsReadersWouldRefuse) {
  LeWriter w;
  SendStr(w, std::string(300, 'q'), 0x55);
  SendStr(w, std::string("ab\0cd", 5), 0x55);
  LeReader r(w.Data());
  std::string longText, cut;
  ASSERT_TRUE(GetStr(r, longText, 0x55));
  ASSERT_TRUE(GetStr(r, cut, 0x55));
  EXPECT_EQ(longText, std::string(255, 'q'));
  EXPECT_EQ(cut, "ab");
}

TEST(ListLayout, SmallListBytes) {
  const Bytes b = EncodeLst(MinimalList());
  ASSERT_EQ(b.size(), kFirstBlockEnd);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 39), "Tramlix parameter listing. Dont change!");
  EXPECT_EQ(U32At(b, 39), kKey);  // plain
  EXPECT_EQ(U32At(b, 43), 482u);  // plain
  // Only the key, version and parameter count at 39, 43 and 47 are stored plain.
  EXPECT_EQ(U32At(b, 47), 1u);    // plain
  // Name: empty text, length 1 and the plain terminator.
  EXPECT_EQ(U32At(b, kParam0), 1u);
  EXPECT_EQ(b[kParam0 + 4], 0);
  // Signed true is stored as 1 ^ key.
  EXPECT_EQ(U32At(b, kParam0 + 18), 1u ^ kKey);
  // Slot 0: SlotParam, Select, Axis, then the scale 0.29 truncated to 28, ..., LineStyle.
  EXPECT_EQ(U32At(b, kSlots), 0u ^ kKey);
  // The scale is the fourth field of a slot. 0.29 as a float lies just below 29 hundredths and is
  // truncated to 28.
  EXPECT_EQ(U32At(b, kSlots + 12), 28u ^ kKey);
  EXPECT_EQ(U32At(b, kSlots + 24), 3u ^ kKey);
  // OneForAll is a single plain byte, followed by the plain LimitAddress.
  EXPECT_EQ(b[kOneForAll], 1);
  EXPECT_EQ(U32At(b, kOneForAll + 1), 0x77u);
  // The first block always carries ten texts, even with LimitCount 0 and no ListFormat.
  EXPECT_EQ(U32At(b, kLimitCount), 10u);
  for (std::size_t i = 0; i < 10; ++i)
    EXPECT_EQ(U32At(b, kLimitTexts + 5 * i), 1u) << i;
}

// The second block adds ListFormat, LimitAddress and count (12 bytes), eleven empty texts (55
// bytes) and "L" (4 + 1 + 1 = 6 bytes).
TEST(ListLayout, SecondLimitationBlock) {
  ParamList l = MinimalList();
  l.ListFormat = 100;
  l.LimitCount = 12;
  l.LimitTexts[11] = "L";
  const Bytes b = EncodeLst(l);
  // After the ten texts: ListFormat, LimitAddress, LimitCount 12 and twelve texts.
  ASSERT_EQ(b.size(), kFirstBlockEnd + 12 + 11 * 5 + 6);
  EXPECT_EQ(U32At(b, kLimitCount), 10u);
  EXPECT_EQ(U32At(b, kFirstBlockEnd), 100u);
  EXPECT_EQ(U32At(b, kFirstBlockEnd + 4), 0x77u);
  EXPECT_EQ(U32At(b, kFirstBlockEnd + 8), 12u);
  // The byte before the plain terminator is the scrambled 'L'.
  EXPECT_EQ(b[b.size() - 2], 'L' ^ 0x78);
}

TEST(ListFile, RoundTrip) {
  const ParamList written = RichList();
  ParamList read;
  // The parser leaves blockVersion alone, as the "block version field is ignored" case shows, so
  // it is set by hand to match the written list.
  read.blockVersion = 520;  // comes from the ECU, not from the file
  ASSERT_EQ(ParseLst(EncodeLst(written), read, 6), LstRead::Loaded);
  EXPECT_EQ(read, Loaded(written, 6));
  EXPECT_EQ(read.channels[1].Name, "Coolant temp\xB0");
}

// The rules of the format that a round trip of arbitrary values would not show.
TEST(ListFile, FormatRules) {
  struct Case {
    const char* what;
    std::function<void(ParamList&)> change;  // applied to MinimalList before writing
    std::function<void(Bytes&)> patch;       // applied to the bytes
    std::function<void(const ParamList&)> check;
  };
  const std::vector<Case> cases = {
      {"no ListFormat: ListFormat 0, first block's texts",
       [](ParamList& l) { l.LimitTexts[2] = "third"; }, nullptr,
       [](const ParamList& l) {
         EXPECT_EQ(l.ListFormat, 0);
         // Without a second block, the count from the first block stands.
         EXPECT_EQ(l.LimitCount, 10);
         EXPECT_EQ(l.LimitTexts[2], "third");
       }},
      {"second block replaces the first",
       [](ParamList& l) {
         l.ListFormat = 100;
         l.LimitCount = 16;
         l.LimitTexts[15] = "sixteenth";
       },
       [](Bytes& b) { PutU32(b, kFirstBlockEnd + 4, 0x99); },
       [](const ParamList& l) {
         EXPECT_EQ(l.ListFormat, 100);
         EXPECT_EQ(l.LimitCount, 16);
         EXPECT_EQ(l.LimitAddress, 0x99);
         EXPECT_EQ(l.LimitTexts[15], "sixteenth");
       }},
      {"ListFormat below 100 has no second block", nullptr,
       [](Bytes& b) {
         // A ListFormat of 99 with nothing behind it still loads, because only 100 and above ask
         // for the second block.
         b.insert(b.end(), {99, 0, 0, 0});
       },
       [](const ParamList& l) {
         EXPECT_EQ(l.ListFormat, 99);
         EXPECT_EQ(l.LimitCount, 10);
       }},
      {"scale 0.29 reads back as 0.28", nullptr, nullptr,
       [](const ParamList& l) { EXPECT_FLOAT_EQ(l.graphSet.Scale[0], 0.28f); }},
      {"Signed stored as the key reads false", nullptr,
       [](Bytes& b) { PutU32(b, kParam0 + 18, kKey); },
       [](const ParamList& l) { EXPECT_FALSE(l.params[0].Signed); }},
      {"Signed stored as key ^ 1 reads true", [](ParamList& l) { l.params[0].Signed = false; },
       [](Bytes& b) { PutU32(b, kParam0 + 18, kKey ^ 1); },
       [](const ParamList& l) { EXPECT_TRUE(l.params[0].Signed); }},
      {"LineStyle: only the low byte counts", nullptr,
       [](Bytes& b) { PutU32(b, kSlots + 24, (0xABCD0002u) ^ kKey); },
       [](const ParamList& l) { EXPECT_EQ(l.graphSet.LineStyle[0], 2); }},
      {"scale read as unsigned", nullptr,
       [](Bytes& b) { PutU32(b, kSlots + 12, 0xFFFFFFFFu ^ kKey); },
       [](const ParamList& l) {
         EXPECT_FLOAT_EQ(l.graphSet.Scale[0], static_cast<float>(4294967295.0 * 0.01));
       }},
      {"block version field is ignored", nullptr, [](Bytes& b) { PutU32(b, 43, 9999); },
       [](const ParamList& l) { EXPECT_EQ(l.blockVersion, 7); }},
      {"bytes behind the list are ignored", nullptr,
       [](Bytes& b) {
         // The first four bytes read as a ListFormat of 0, which calls for no second block, so 1,
         // 2, 3 are never read.
         b.insert(b.end(), {0, 0, 0, 0, 1, 2, 3});
       },
       [](const ParamList& l) { EXPECT_TRUE(l.loaded); }},
  };
  for (const auto& c : cases) {
    ParamList l = MinimalList();
    if (c.change) c.change(l);
    Bytes b = EncodeLst(l);
    if (c.patch) c.patch(b);
    ParamList read;
    read.blockVersion = 7;
    ASSERT_EQ(ParseLst(b, read, 1), LstRead::Loaded) << c.what;
    // Names the case on any failure raised inside check.
    SCOPED_TRACE(c.what);
    c.check(read);
  }
}

// A list read from a second block of 16 texts writes back with 10 texts in the first block and all
// 16 in the second, and reads back the same.
TEST(ListFile, WrittenBackListsFollowTheTenTextsRule) {
  // 16 texts in the second block: written back, the first block has exactly 10, the second 16.
  ParamList read;
  ASSERT_EQ(ParseLst(EncodeLst(RichList()), read, 1), LstRead::Loaded);
  ASSERT_EQ(read.LimitCount, 16);
  ParamList again;
  ASSERT_EQ(ParseLst(EncodeLst(read), again, 1), LstRead::Loaded);
  EXPECT_EQ(again.LimitCount, 16);
  EXPECT_EQ(again.LimitTexts, read.LimitTexts);

  // A list with 3 texts and no second block, loaded over one that filled all 16 slots: the
  // slots beyond 3 keep their old texts and go out with them; reading back gives 10.
  ParamList small = MinimalList();
  Bytes b = EncodeLst(small);
  // The count is set to 3 and the file cut right behind the third text, at 2316 + 15 = 2331.
  PutU32(b, kLimitCount, 3);
  b.resize(kLimitTexts + 3 * 5);
  ParamList state = read;
  ASSERT_EQ(ParseLst(b, state, 1), LstRead::Loaded);
  // Texts 3 to 15 are left from the earlier list, and ListFormat falls to 0.
  EXPECT_EQ(state.LimitCount, 3);
  EXPECT_EQ(state.LimitTexts[0], "");
  EXPECT_EQ(state.LimitTexts[3], "limit 3");
  ParamList back;
  ASSERT_EQ(ParseLst(EncodeLst(state), back, 1), LstRead::Loaded);
  // Written back, the first block still carries ten texts, so old texts 3 to 9 go out with it.
  // Text 10 would only be carried by a second block.
  EXPECT_EQ(back.LimitCount, 10);
  EXPECT_EQ(back.LimitTexts[9], "limit 9");
  EXPECT_EQ(back.LimitTexts[10], "");
}

TEST(ListFile, SlotsBeyondTheChannelCountMayNameNoParameter) {
  // Slots 4..14 name parameters the list does not have (P = 1); only slots 0..3 are in use.
  Bytes b = EncodeLst(MinimalList());
  // SlotParam is the first field of each 28-byte slot, and slot i is made to name parameter i.
  for (std::size_t slot = 4; slot < kListSlots; ++slot)
    PutU32(b, kSlots + 28 * slot, static_cast<std::uint32_t>(slot) ^ kKey);
  ParamList read;
  // With 4 channels only slots 0 to 3 are checked against the single parameter, so slots 4 to 14
  // may name anything.
  ASSERT_EQ(ParseLst(b, read, 4), LstRead::Loaded);
  EXPECT_EQ(read.SlotParam[14], 14);
  EXPECT_EQ(read.channels[3], read.params[0]);
  // The same file is refused where those slots are in use.
  ParamList wider;
  // With 5 channels slot 4 is in use and names parameter 4, which does not exist.
  EXPECT_EQ(ParseLst(b, wider, 5), LstRead::Corrupt);
  // A channel count grown later gives empty channels for them, not a read past the records.
  MakeMassiv(read, 15);
  // Slot 14 names parameter 14, which does not exist, so channel 14 is left empty.
  EXPECT_EQ(read.channels[14], TDataClass{});
}

TEST(ListFile, BadInputIsRejectedAndChangesNothing) {
  const Bytes good = EncodeLst(MinimalList());
  ParamList second = MinimalList();
  second.ListFormat = 100;
  const Bytes good2 = EncodeLst(second);  // second block: count at kFirstBlockEnd + 8

  // Replaces the first limitation text, an empty text of 5 bytes, with a scrambled text of the
  // given number of characters.
  auto spliceLimitText = [](Bytes& b, std::size_t chars) {
    LeWriter w;
    SendStr(w, std::string(chars, 'a'), kKey);
    b.erase(b.begin() + kLimitTexts, b.begin() + kLimitTexts + 5);
    b.insert(b.begin() + kLimitTexts, w.Data().begin(), w.Data().end());
  };
  struct Case {
    const char* what;
    const Bytes* base;
    std::function<void(Bytes&)> patch;
    LstRead expected;
  };
  const std::vector<Case> cases = {
      {"empty file", &good, [](Bytes& b) { b.clear(); }, LstRead::NotDataFile},
      {"shorter than the head", &good, [](Bytes& b) { b.resize(20); }, LstRead::NotDataFile},
      {"wrong head text", &good, [](Bytes& b) { b[38] = '?'; }, LstRead::NotDataFile},
      {"ends inside the head numbers", &good, [](Bytes& b) { b.resize(45); }, LstRead::Corrupt},
      {"huge parameter count", &good, [](Bytes& b) { PutU32(b, 47, 0xFFFFFFFF); },
       LstRead::Corrupt},
      {"one parameter more than present", &good, [](Bytes& b) { PutU32(b, 47, 2); },
       LstRead::Corrupt},
      {"text length 0", &good, [](Bytes& b) { PutU32(b, kParam0, 0); }, LstRead::Corrupt},
      {"text length 257", &good, [](Bytes& b) { PutU32(b, kParam0, 257); }, LstRead::Corrupt},
      {"SlotParam of the last slot in use equal to P", &good,
       [](Bytes& b) { PutU32(b, kSlots + 28 * 3, 1 ^ kKey); }, LstRead::Corrupt},
      {"SlotParam negative", &good, [](Bytes& b) { PutU32(b, kSlots, 0xFFFFFFFF ^ kKey); },
       LstRead::Corrupt},
      {"17 limitation texts", &good, [](Bytes& b) { PutU32(b, kLimitCount, 17); },
       LstRead::Corrupt},
      {"negative limitation count", &good, [](Bytes& b) { PutU32(b, kLimitCount, 0xFFFFFFFF); },
       LstRead::Corrupt},
      {"limitation text of 30 characters", &good, [&](Bytes& b) { spliceLimitText(b, 30); },
       LstRead::Corrupt},
      {"ListFormat cut short", &good,
       [](Bytes& b) {
         b.insert(b.end(), {100, 0});
       },
       LstRead::Corrupt},
      {"second block missing", &good,
       [](Bytes& b) {
         b.insert(b.end(), {100, 0, 0, 0});
       },
       LstRead::Corrupt},
      {"17 texts in the second block", &good2, [](Bytes& b) { PutU32(b, kFirstBlockEnd + 8, 17); },
       LstRead::Corrupt},
      {"second block cut short", &good2, [](Bytes& b) { b.pop_back(); }, LstRead::Corrupt},
  };

  // Every case starts from a fully loaded list, so any field touched by a failed parse would show
  // as a difference.
  const ParamList before = Loaded(RichList(), 4);
  for (const auto& c : cases) {
    Bytes b = *c.base;
    c.patch(b);
    ParamList state = before;
    EXPECT_EQ(ParseLst(b, state, 4), c.expected) << c.what;
    EXPECT_EQ(state, before) << c.what;

    RecordingMessageBoxes boxes;
    // ReadLstFile shows the same single warning whether the parse gave NotDataFile or Corrupt.
    EXPECT_FALSE(ReadLstFile(b, state, 4, boxes)) << c.what;
    ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes.boxes[0].body, "This is not a file of data!");
    EXPECT_EQ(boxes.boxes[0].caption, "Data read error.");
    EXPECT_EQ(boxes.boxes[0].style, MsgStyle::Warning);
  }

  // A limitation text of exactly 29 characters is fine.
  Bytes b = good;
  spliceLimitText(b, 29);
  ParamList state;
  EXPECT_EQ(ParseLst(b, state, 1), LstRead::Loaded);
  EXPECT_EQ(state.LimitTexts[0], std::string(29, 'a'));
}

// Every prefix of a file whose second block has two texts is refused, except the cut at 2366. That
// prefix is a complete file without ListFormat.
TEST(ListFile, EveryCutIsRejected) {
  ParamList l = MinimalList();
  l.ListFormat = 100;
  l.LimitCount = 2;
  const Bytes full = EncodeLst(l);
  for (std::size_t n = 0; n < full.size(); ++n) {
    ParamList state;
    const auto result = ParseLst(std::span(full.data(), n), state, 1);
    // The one shorter file that is complete: the list as older programs wrote it.
    if (n == kFirstBlockEnd) {
      EXPECT_EQ(result, LstRead::Loaded);
    } else {
      EXPECT_NE(result, LstRead::Loaded) << n;
      // A refused file never marks the list as loaded.
      EXPECT_FALSE(state.loaded) << n;
    }
  }
}

// SaveLst names the file after blockVersion, here 520, in an LST folder under the user folder.
// ReadLstFile with a path returns an LstRead result, and a missing file gives CannotOpen without a
// box.
TEST(ListFile, SaveAndReadBack) {
  test::TempDir dir;
  AppFolders folders{dir.path() / "prog", dir.path() / "user", {}};
  RecordingMessageBoxes boxes;
  const ParamList written = RichList();
  ASSERT_TRUE(SaveLst(written, folders, boxes));
  EXPECT_TRUE(boxes.boxes.empty());
  const auto path = dir.path() / "user" / "LST" / "Ver_520.dls";
  EXPECT_EQ(UserListPath(folders, 520), path);
  ParamList read;
  read.blockVersion = 520;
  ASSERT_EQ(ReadLstFile(path, read, 15, boxes), LstRead::Loaded);
  EXPECT_EQ(read, Loaded(written, 15));

  EXPECT_EQ(ReadLstFile(dir.path() / "missing.lst", read, 15, boxes), LstRead::CannotOpen);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST(ListFile, SaveFailureIsReported) {
  test::TempDir dir;
  // The user folder is a file, so no LST folder can be made in it.
  std::ofstream(dir.path() / "user") << "x";
  AppFolders folders{dir.path(), dir.path() / "user", {}};
  RecordingMessageBoxes boxes;
  EXPECT_FALSE(SaveLst(MinimalList(), folders, boxes));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  const auto path = (dir.path() / "user" / "LST" / "Ver_482.dls").string();
  EXPECT_EQ(boxes.boxes[0].body, "Failed to create file: `" + path + "`");
  EXPECT_EQ(boxes.boxes[0].caption, "Data read error.");
  EXPECT_EQ(boxes.boxes[0].style, MsgStyle::Error);
}

// Channel i becomes params[SlotParam[i]] for each i below the count. A slot naming no parameter
// gives an empty channel, and channels from the count on are left alone.
TEST(MakeMassiv, CopiesTheChosenParameters) {
  ParamList l = RichList();
  l.SlotParam[0] = 2;
  l.SlotParam[1] = 0;
  l.SlotParam[2] = 1;
  l.SlotParam[3] = 99;  // names no parameter
  l.channels[4].Name = "untouched";
  MakeMassiv(l, 4);
  EXPECT_EQ(l.channels[0], l.params[2]);
  EXPECT_EQ(l.channels[1], l.params[0]);
  EXPECT_EQ(l.channels[2], l.params[1]);
  EXPECT_EQ(l.channels[3], TDataClass{});
  EXPECT_EQ(l.channels[4].Name, "untouched");

  // A count above 15 is treated as 15, and a negative count changes nothing.
  MakeMassiv(l, 40);  // more than 15 channels cannot exist
  EXPECT_EQ(l.channels[14], l.params[static_cast<std::size_t>(l.SlotParam[14])]);
  MakeMassiv(l, -1);  // nothing to do, nothing broken
}

// Every case uses Factor 1800 and Offset 32. American values are value × 1800 / 1000 + 32, so 100
// gives 212, -10 gives 14 and a set bit gives 33.8. Kind 2 divides by 2 to the power of Shift:
// 0x18 / 16 = 1.5. Kind 1 takes the low byte first: 0xF0 >> 4 = 15.
TEST(ValueConversion, Table) {
  struct Case {
    const char* what;
    std::int32_t kind;
    bool isSigned;
    std::int32_t shift;
    std::uint16_t raw;
    int units;
    double expected;
  };
  const std::vector<Case> cases = {
      {"bit set", 0, false, 3, 0x0008, kUnitsMetric, 1},
      {"bit clear", 0, false, 3, 0x0007, kUnitsMetric, 0},
      {"bit 15 of a signed word", 0, true, 15, 0x8001, kUnitsMetric, 1},
      {"bit 0", 0, false, 0, 0xFFFF, kUnitsMetric, 1},
      {"low byte", 1, false, 0, 0x12F0, kUnitsMetric, 240},
      {"low byte with fraction bits", 1, false, 4, 0x12F0, kUnitsMetric, 15},
      {"low byte of a negative word", 1, true, 0, 0xFFFE, kUnitsMetric, 254},
      {"unsigned word", 2, false, 0, 0xFFFF, kUnitsMetric, 65535},
      {"signed 0x8000 stays positive", 2, true, 0, 0x8000, kUnitsMetric, 32768},
      {"signed 0x8001", 2, true, 0, 0x8001, kUnitsMetric, -32767},
      {"signed -1", 7, true, 0, 0xFFFF, kUnitsMetric, -1},
      {"fraction bits", 2, false, 4, 0x0018, kUnitsMetric, 1.5},
      {"signed with fraction bits", 2, true, 1, 0xFFFF, kUnitsMetric, -0.5},
      {"American: x 1.8 + 32", 2, false, 0, 100, kUnitsAmerican, 212},
      {"American negative", 2, true, 0, 0xFFF6, kUnitsAmerican, 14},
      {"American bit", 0, false, 1, 0x0002, kUnitsAmerican, 33.8},
  };
  for (const auto& c : cases) {
    TDataClass p;
    p.Kind = c.kind;
    p.Signed = c.isSigned;
    p.Shift = c.shift;
    p.Factor = 1800;
    p.Offset = 32;
    EXPECT_DOUBLE_EQ(ConvertValue(p, c.raw, c.units), c.expected) << c.what;
  }

  // Factor and Offset are unsigned: large values are not negative.
  TDataClass p;
  p.Kind = 2;
  p.Factor = 0xFFFFFFFF;
  p.Offset = 0x80000000;
  // The unsigned factor gives 1 × 4294967295 / 1000 = 4294967.295, and the unsigned offset
  // 0x80000000 adds 2147483648.
  EXPECT_DOUBLE_EQ(ConvertValue(p, 1, kUnitsAmerican), 4294967.295 + 2147483648.0);
  // Shift values outside the word stay defined.
  p.Kind = 0;
  p.Shift = -1;
  EXPECT_EQ(ConvertValue(p, 0xFFFF, kUnitsMetric), 0);  // bit 31 of an unsigned word
  p.Kind = 2;
  p.Shift = 1000;
  // 65535 divided by 2 to the power of 1000 is about 6e-297, which is inside the tolerance.
  EXPECT_NEAR(ConvertValue(p, 0xFFFF, kUnitsMetric), 0, 1e-290);

  p.MetricUnit = "km/h";
  p.AmericanUnit = "mph";
  // UnitText picks the metric or American unit text by the units setting.
  EXPECT_EQ(UnitText(p, kUnitsMetric), "km/h");
  EXPECT_EQ(UnitText(p, kUnitsAmerican), "mph");
}

}  // namespace
}  // namespace orv
