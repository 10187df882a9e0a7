/*
 * Checks the conversions between Windows-1252 bytes, UTF-8 and UTF-16. The bytes 0x80 to 0x9F are
 * checked against a fixed table, and every other byte must map to the code point of the same
 * value. All 256 bytes must round-trip through both encodings. Characters with no byte, malformed
 * UTF-8 and lone surrogates must each turn into a replacement, and Exact hands those malformed
 * inputs over with no element beyond their length.
 */
#include "base/cp1252.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

// Input copied to a heap block of exactly its length, so that reading past its end shows under
// the address sanitizer (a std::string has a terminating zero behind its end).
template <typename Char>
struct Exact {
  explicit Exact(std::basic_string_view<Char> s) : block(s.begin(), s.end()) {}
  // The view covers only the copied elements, so the function under test sees the same length as
  // the literal and no terminator.
  std::basic_string_view<Char> view() const { return {block.data(), block.size()}; }
  std::vector<Char> block;
};

// Builds the 256 byte values in order, so index b holds byte b; the cast to char keeps the low
// eight bits of 128 to 255.
std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b)
    bytes += static_cast<char>(b);
  return bytes;
}

TEST(Cp1252Test, HighControlRangeMapsAsWindowsDoes) {
  // Each pair is one byte of the 0x80 to 0x9F range and the single UTF-16 unit it must become;
  // converting that byte alone must yield exactly one unit.
  const std::vector<std::pair<unsigned char, char16_t>> table = {
      {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E},
      {0x85, 0x2026}, {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030},
      {0x8A, 0x0160}, {0x8B, 0x2039}, {0x8C, 0x0152}, {0x8D, 0x008D}, {0x8E, 0x017D},
      {0x8F, 0x008F}, {0x90, 0x0090}, {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C},
      {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014}, {0x98, 0x02DC},
      {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A}, {0x9C, 0x0153}, {0x9D, 0x009D},
      {0x9E, 0x017E}, {0x9F, 0x0178},
  };
  for (const auto& [byte, unicode] : table) {
    // Tags a failure with the byte as a number, since the raw char would print unreadably.
    SCOPED_TRACE(static_cast<int>(byte));
    EXPECT_EQ(Cp1252ToUtf16(std::string(1, static_cast<char>(byte))), std::u16string(1, unicode));
  }
}

TEST(Cp1252Test, AsciiAndLatin1RangesMapToThemselves) {
  const std::string all = AllBytes();
  const std::u16string wide = Cp1252ToUtf16(all);
  // One output unit per input byte: none of the 256, not even 0, is dropped or expanded.
  ASSERT_EQ(wide.size(), 256u);
  for (int b = 0; b < 256; ++b) {
    // The 0x80 to 0x9F range is covered by the table test, where bytes may map to other values.
    if (b >= 0x80 && b < 0xA0) continue;
    EXPECT_EQ(wide[static_cast<std::size_t>(b)], static_cast<char16_t>(b)) << b;
  }
}

TEST(Cp1252Test, EncodesUtf8) {
  // 'A' stays one byte, 0x80 becomes a three-byte sequence, 0xE9 and 0xFF become C3 A9 and C3 BF,
  // and 0x81 passes as U+0081, written C2 81.
  EXPECT_EQ(Cp1252ToUtf8("A\x80\xE9\xFF\x81"), "A\xE2\x82\xAC\xC3\xA9\xC3\xBF\xC2\x81");
  // The reverse conversion, called without a replacement argument, gives back the original five
  // bytes.
  EXPECT_EQ(Utf8ToCp1252("A\xE2\x82\xAC\xC3\xA9\xC3\xBF\xC2\x81"), "A\x80\xE9\xFF\x81");
}

TEST(Cp1252Test, EveryByteRoundTrips) {
  const std::string all = AllBytes();
  const std::string utf8 = Cp1252ToUtf8(all);
  const std::u16string utf16 = Cp1252ToUtf16(all);
  // '_' is given as the replacement, but since every character came from a byte none should
  // appear.
  EXPECT_EQ(Utf8ToCp1252(utf8, '_'), all);
  EXPECT_EQ(Utf16ToCp1252(utf16, '_'), all);
  // The UTF-8 and UTF-16 forms of the same text must also convert into each other directly, not
  // only through Windows-1252.
  EXPECT_EQ(Utf8ToUtf16(utf8), utf16);
  EXPECT_EQ(Utf16ToUtf8(utf16), utf8);
}

TEST(Cp1252Test, CharactersWithoutAByteBecomeTheReplacement) {
  struct Case {
    std::u16string text;
    char replacement;
    std::string want;
  };
  const std::vector<Case> cases = {
      {u"\u2713 ok", '?', "? ok"},
      {u"\u0080\u009F", '?', "??"},   // C1 controls that Windows-1252 gives other characters
      {u"x\U0001F600y", '_', "x_y"},  // one replacement for the whole surrogate pair
      {u"\uFFFD", '?', "?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf16ToCp1252(c.text, c.replacement), c.want);
    // The same text fed in as UTF-8 must give the same bytes, so both decoders treat characters
    // without a byte alike.
    EXPECT_EQ(Utf8ToCp1252(Utf16ToUtf8(c.text), c.replacement), c.want);
  }
}

TEST(Cp1252Test, InvalidUtf8BecomesReplacementCharacters) {
  struct Case {
    const char* what;
    std::string utf8;
    std::u16string want;
  };
  const std::vector<Case> cases = {
      {"cut at the end", "\xC3", u"\uFFFD"},
      {"three-byte cut at the end", "\xE2\x82", u"\uFFFD"},
      {"four-byte cut at the end", "a\xF0\x9F\x98", u"a\uFFFD"},
      {"cut by a plain char",
       "\xE2\x82"
       "A",
       u"\uFFFDA"},
      {"cut by a new lead", "\xC3\xC3\xA9", u"\uFFFD\u00E9"},
      {"stray continuation",
       "\x80"
       "b",
       u"\uFFFDb"},
      {"overlong two-byte", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"overlong four-byte", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"F5 lead", "\xF5\x80", u"\uFFFD\uFFFD"},
      {"FF byte", "\xFF", u"\uFFFD"},
      {"last before surrogates", "\xED\x9F\xBF", u"\uD7FF"},
      {"highest character", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"astral", "\xF0\x9F\x98\x80", u"\U0001F600"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Exact<char> in(c.utf8);
    // A sequence cut short gives one U+FFFD, while an overlong form, a surrogate, a value above
    // U+10FFFF or a bad lead gives one per byte; in "cut by a new lead" the second C3 starts
    // afresh and decodes with A9.
    EXPECT_EQ(Utf8ToUtf16(in.view()), c.want);
    // The same breaks, one replacement byte each.
    EXPECT_EQ(Utf8ToCp1252(in.view()), Utf16ToCp1252(c.want));
  }
}

TEST(Cp1252Test, LoneSurrogatesBecomeReplacementCharacters) {
  struct Case {
    const char* what;
    std::u16string text;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"high at the end", u"a\xD83D", "a\xEF\xBF\xBD"},
      {"high before a plain char", u"\xD83Dz", "\xEF\xBF\xBDz"},
      {"lone low", u"\xDE00", "\xEF\xBF\xBD"},
      {"pair reversed", u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"two highs then a low", u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {"pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Exact<char16_t> in(c.text);
    // A high surrogate without a following low one, or a low one without a high before it, becomes
    // EF BF BD; with two highs only the second pairs with the low.
    EXPECT_EQ(Utf16ToUtf8(in.view()), c.want);
  }
  // Without a replacement argument the lone surrogate comes out as '?', so that is the default
  // replacement.
  EXPECT_EQ(Utf16ToCp1252(Exact<char16_t>(u"a\xD83D").view()), "a?");
}

TEST(Cp1252Test, Utf8AndUtf16RoundTrip) {
  // The text needs one, two, three and four UTF-8 bytes per character, including U+FFFF, the first
  // code point past it and U+10FFFF.
  const std::u16string text = u"A\u00E9\u20AC\uFFFF\U00010000\U0001F600\U0010FFFF";
  const std::string utf8 = Utf16ToUtf8(text);
  EXPECT_EQ(utf8,
            "A\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBF\xF0\x90\x80\x80\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF");
  EXPECT_EQ(Utf8ToUtf16(utf8), text);
}

}  // namespace
}  // namespace orv
