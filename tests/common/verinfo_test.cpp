/*
 * Checks VerInfo, which reads a version record from the ELF section named .orv_verinfo and exposes
 * its fixed block, first translation and FileVersion text. Records come from the verrec builder or
 * are assembled entry by entry: a magic, then entries of a two-byte key length, key, two-byte
 * value length and value, then an end entry. MakeElf writes a minimal ELF64 image around a record,
 * VerInfoFile saves it to a temporary file, and each case compares all four values. Damage to the
 * file or to the record's framing gives the empty kNothing values. The last test reads a program
 * the build really linked.
 */
#include "common/verinfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "common/version_record.h"
#include "temp_dir.h"

namespace orv {

// gtest finds this printer by argument-dependent lookup, so a failing comparison prints the
// block's fields in hexadecimal rather than as raw bytes.
void PrintTo(const FixedVersionBlock& b, std::ostream* os) {
  *os << std::hex << "{sig " << b.signature << " struc " << b.strucVersion << " file "
      << b.fileVersionMS << "/" << b.fileVersionLS << " product " << b.productVersionMS << "/"
      << b.productVersionLS << " mask " << b.fileFlagsMask << " flags " << b.fileFlags << " os "
      << b.fileOS << " type " << b.fileType << " sub " << b.fileSubtype << " date " << b.fileDateMS
      << "/" << b.fileDateLS << "}" << std::dec;
}

namespace {

using Bytes = std::vector<unsigned char>;

// Compile-time checks of the builder the executable's record comes from.
constexpr bool BuiltRecordStartsWithMagic() {
  // BuildVersionRecord is evaluated in a constant expression here, so the static_asserts below
  // check the builder at compile time.
  const Bytes r = verrec::BuildVersionRecord({.version = {1, 2, 3, 4}});
  return r.size() > verrec::kMagic.size() &&
         std::equal(verrec::kMagic.begin(), verrec::kMagic.end(), r.begin());
}
static_assert(BuiltRecordStartsWithMagic());
// A translation name is the language then the code page, each as four upper-case hexadecimal
// digits.
static_assert(verrec::TranslationName(0x0409, 0x04E4) == "040904E4");
static_assert(verrec::TranslationName(0x0C0A, 0xABCD) == "0C0AABCD");
static_assert(verrec::VersionText({65535, 0, 10, 9}) == "65535.0.10.9");

// The fixed block a record for version a.b.c.d must carry, written out from the documented
// values rather than from the builder.
FixedVersionBlock Block(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
  // Block(1, 2, 3, 4) gives 0x00010002 and 0x00030004 for both file and product version; the other
  // values are the signature, structure version, flag mask, OS and file type of the Windows
  // VS_FIXEDFILEINFO layout, with a zero date.
  const std::uint32_t ms = std::uint32_t{a} << 16 | b;
  const std::uint32_t ls = std::uint32_t{c} << 16 | d;
  return {0xFEEF04BD, 0x00010000, ms, ls, ms, ls, 0x3F, 0, 0x40004, 1, 0, 0, 0};
}

// The defaults, zero and empty, are what VerInfo reports when it finds no record.
struct Expected {
  FixedVersionBlock fixed{};
  std::uint16_t language = 0;
  std::uint16_t codePage = 0;
  std::string fileVersion{};
};

const Expected kNothing{};

void ExpectValues(const VerInfo& v, const Expected& e) {
  EXPECT_EQ(v.Fixed(), e.fixed);
  EXPECT_EQ(v.Language(), e.language);
  EXPECT_EQ(v.CodePage(), e.codePage);
  EXPECT_EQ(v.FileVersion(), e.fileVersion);
}

// Writes the low size bytes of v little-endian; at() throws on an offset past the end instead of
// writing there.
void PutLe(Bytes& b, std::size_t at, std::uint64_t v, int size) {
  for (int i = 0; i < size; ++i)
    b.at(at + i) = static_cast<unsigned char>(v >> (8 * i));
}

void AppendLe(Bytes& b, std::uint64_t v, int size) {
  b.resize(b.size() + size);
  PutLe(b, b.size() - size, v, size);
}

Bytes TextBytes(std::string_view s) {
  return Bytes(s.begin(), s.end());
}

// Each value becomes two little-endian bytes, the form of the language and code-page pairs in a
// translation entry.
Bytes Pairs(std::initializer_list<std::uint16_t> values) {
  Bytes b;
  for (const std::uint16_t v : values)
    AppendLe(b, v, 2);
  return b;
}

Bytes FixedBytes(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
  const auto block = verrec::FixedBlockBytes({a, b, c, d});
  return Bytes(block.begin(), block.end());
}

struct Entry {
  std::string key;
  Bytes value;
};

// Frames the entries in the given order between magic and end entry, so cases can omit, reorder or
// replace entries the builder would write.
Bytes Record(std::initializer_list<Entry> entries) {
  Bytes r;
  verrec::AppendMagic(r);
  for (const auto& e : entries)
    verrec::AppendEntry(r, e.key, std::span<const unsigned char>(e.value));
  verrec::AppendEnd(r);
  return r;
}

Bytes Built(const verrec::RecordSpec& recordInfo) {
  return verrec::BuildVersionRecord(recordInfo);
}

const std::string kRoot(verrec::kRootKey);
const std::string kTranslation(verrec::kTranslationKey);
const std::string kFileVersionEn = "\\StringFileInfo\\040904E4\\FileVersion";

// A minimal ELF64 little-endian file: header, section contents, the section name table, then the
// section header table (null section, the given sections, the name table last).
struct Section {
  std::string name;
  Bytes data;
};

struct ElfImage {
  Bytes bytes;
  std::uint64_t shoff = 0;
  std::size_t shnum = 0;
  // Section headers are 64 bytes each in ELF64; the name table's header is the last one.
  std::size_t Header(std::size_t index) const { return shoff + index * 64; }
  std::size_t StrtabIndex() const { return shnum - 1; }
};

constexpr std::uint32_t kProgbits = 1;
constexpr std::uint32_t kStrtab = 3;
constexpr std::uint32_t kNobits = 8;
// Section header field offsets.
constexpr std::size_t kShName = 0, kShType = 4, kShOffset = 24, kShSize = 32;

// The identity bytes give 64-bit class, little-endian data and version 1; then type, machine,
// version and the sizes of the ELF header, program header entry and section header entry. No
// program headers are written. Section data follows the 64-byte header directly, in the given
// order.
ElfImage MakeElf(const std::vector<Section>& sections) {
  ElfImage img;
  Bytes& b = img.bytes;
  b.assign(64, 0);
  const unsigned char ident[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
  std::copy(std::begin(ident), std::end(ident), b.begin());
  PutLe(b, 0x10, 2, 2);     // executable
  PutLe(b, 0x12, 0x3E, 2);  // x86-64
  PutLe(b, 0x14, 1, 4);
  PutLe(b, 0x34, 64, 2);
  PutLe(b, 0x36, 56, 2);
  PutLe(b, 0x3A, 64, 2);

  std::vector<std::uint64_t> offsets;
  for (const auto& s : sections) {
    offsets.push_back(b.size());
    b.insert(b.end(), s.data.begin(), s.data.end());
  }
  // Names in section order after ".shstrtab", so the last section's name ends the table.
  Bytes names = {0};
  // Returns each name's offset; the table opens with a zero byte, so offset 0, used by the null
  // section, is the empty name.
  const auto addName = [&names](const std::string& n) {
    const auto at = static_cast<std::uint32_t>(names.size());
    names.insert(names.end(), n.begin(), n.end());
    names.push_back(0);
    return at;
  };
  const std::uint32_t strtabName = addName(".shstrtab");
  std::vector<std::uint32_t> nameOffsets;
  for (const auto& s : sections)
    nameOffsets.push_back(addName(s.name));
  const std::uint64_t namesOffset = b.size();
  b.insert(b.end(), names.begin(), names.end());

  img.shoff = b.size();
  // Two headers beyond the given sections: the null section at index 0 and the name table last.
  img.shnum = sections.size() + 2;
  // Index 0 stays all zero as ELF's null section.
  b.resize(b.size() + img.shnum * 64, 0);
  const auto header = [&](std::size_t i, std::uint32_t name, std::uint32_t type,
                          std::uint64_t offset, std::uint64_t size) {
    const std::size_t h = img.Header(i);
    PutLe(b, h + kShName, name, 4);
    PutLe(b, h + kShType, type, 4);
    PutLe(b, h + kShOffset, offset, 8);
    PutLe(b, h + kShSize, size, 8);
  };
  for (std::size_t i = 0; i < sections.size(); ++i) {
    header(i + 1, nameOffsets[i], kProgbits, offsets[i], sections[i].data.size());
  }
  header(img.StrtabIndex(), strtabName, kStrtab, namesOffset, names.size());
  // e_shoff, e_shnum and e_shstrndx are filled in once the table's place and size are known.
  PutLe(b, 0x28, img.shoff, 8);
  PutLe(b, 0x3C, img.shnum, 2);
  PutLe(b, 0x3E, img.StrtabIndex(), 2);
  return img;
}

// An executable-like image whose record is the second of two sections.
constexpr std::size_t kRecordIndex = 2;
// Index 0 is the null section and 1 is .text, so the record lands at kRecordIndex 2.
ElfImage ElfWithRecord(const Bytes& record) {
  return MakeElf({{".text", Bytes(40, 0x90)}, {".orv_verinfo", record}});
}

class VerInfoFile : public ::testing::Test {
 protected:
  std::filesystem::path Write(const Bytes& bytes) {
    // Each call writes a new file name, so no case reuses another's file.
    const auto path = dir_.path() / ("file" + std::to_string(++count_));
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  test::TempDir dir_;
  int count_ = 0;
};

TEST_F(VerInfoFile, RecordContentsDecideWhichValuesAreRead) {
  const Expected full{Block(1, 2, 3, 4), 0x0409, 0x04E4, "1.2.3.4"};
  const Expected fixedOnly{Block(1, 2, 3, 4)};
  const Expected noVersion{Block(1, 2, 3, 4), 0x0409, 0x04E4, ""};
  const Bytes good = Built({.version = {1, 2, 3, 4}});

  Bytes noEnd = good;
  // Dropping the last two bytes removes the end entry.
  noEnd.resize(noEnd.size() - 2);
  Bytes padded = good;
  padded.insert(padded.end(), 7, 0);
  // A key length of 0x100 with only one key byte behind it.
  Bytes keyPastEnd = TextBytes("ORVVER01");
  AppendLe(keyPastEnd, 0x100, 2);
  keyPastEnd.push_back('\\');
  // Key length 1 covers the one-byte key; the value length 0xFFFF then promises more than the
  // fixed block that follows.
  Bytes valuePastEnd = TextBytes("ORVVER01");
  AppendLe(valuePastEnd, 1, 2);
  valuePastEnd.push_back('\\');
  AppendLe(valuePastEnd, 0xFFFF, 2);
  const Bytes block = FixedBytes(1, 2, 3, 4);
  valuePastEnd.insert(valuePastEnd.end(), block.begin(), block.end());
  // One byte where a two-byte length should start.
  Bytes halfLength = TextBytes("ORVVER01");
  halfLength.push_back(1);
  Bytes badMagic = good;
  // Changes the last character of the magic.
  badMagic[7] = '2';

  struct Case {
    const char* name;
    Bytes record;
    Expected expected;
  };
  // Rules traced by the cases: the fixed block is taken as stored even when its numbers disagree
  // with the text; only the first translation pair chooses the text table; entry order and padding
  // after the end entry do not matter; a missing text or translation keeps the values found before
  // it; a root value not exactly the fixed block's size, or any broken framing, gives nothing at
  // all.
  const std::vector<Case> cases = {
      {"built record", good, full},
      {"texts win over a fixed block that says otherwise",
       Built({.version = {1, 2, 3, 4}, .fixedVersion = verrec::VersionNumbers{9, 8, 7, 6}}),
       {Block(9, 8, 7, 6), 0x0409, 0x04E4, "1.2.3.4"}},
      {"large and zero numbers",
       Built({.version = {65535, 0, 10, 100}}),
       {Block(65535, 0, 10, 100), 0x0409, 0x04E4, "65535.0.10.100"}},
      {"table name in upper-case hexadecimal",
       Record({{kRoot, block},
               {kTranslation, Pairs({0x0C0A, 0x04B0})},
               {"\\StringFileInfo\\0C0A04B0\\FileVersion", TextBytes("5.6")}}),
       {Block(1, 2, 3, 4), 0x0C0A, 0x04B0, "5.6"}},
      {"first translation is used",
       Record({{kRoot, block},
               {kTranslation, Pairs({0x0407, 0x04E4, 0x0409, 0x04E4})},
               {kFileVersionEn, TextBytes("en")},
               {"\\StringFileInfo\\040704E4\\FileVersion", TextBytes("de")}}),
       {Block(1, 2, 3, 4), 0x0407, 0x04E4, "de"}},
      {"entries in any order",
       Record({{kFileVersionEn, TextBytes("1.2.3.4")},
               {kTranslation, Pairs({0x0409, 0x04E4})},
               {kRoot, block}}),
       full},
      {"padding after the end entry", padded, full},
      {"text only under another translation",
       Record({{kRoot, block},
               {kTranslation, Pairs({0x0409, 0x04E4})},
               {"\\StringFileInfo\\040704E4\\FileVersion", TextBytes("1.2.3.4")}}),
       noVersion},
      {"no FileVersion text",
       Record({{kRoot, block},
               {kTranslation, Pairs({0x0409, 0x04E4})},
               {"\\StringFileInfo\\040904E4\\ProductVersion", TextBytes("1.2.3.4")}}),
       noVersion},
      {"translation shorter than one pair",
       Record({{kRoot, block}, {kTranslation, Bytes{0x09, 0x04, 0xE4}}, {kFileVersionEn, {}}}),
       fixedOnly},
      {"no translation", Record({{kRoot, block}, {kFileVersionEn, TextBytes("1.2.3.4")}}),
       fixedOnly},
      {"no fixed block",
       Record({{kTranslation, Pairs({0x0409, 0x04E4})}, {kFileVersionEn, TextBytes("1.2.3.4")}}),
       kNothing},
      {"fixed block one byte short",
       Record({{kRoot, Bytes(block.begin(), block.end() - 1)},
               {kTranslation, Pairs({0x0409, 0x04E4})},
               {kFileVersionEn, TextBytes("1.2.3.4")}}),
       kNothing},
      {"fixed block one byte long",
       [&] {
         Bytes longer = block;
         longer.push_back(0);
         return Record({{kRoot, longer},
                        {kTranslation, Pairs({0x0409, 0x04E4})},
                        {kFileVersionEn, TextBytes("1.2.3.4")}});
       }(),
       kNothing},
      {"wrong magic", badMagic, kNothing},
      {"empty section", {}, kNothing},
      {"magic only", TextBytes("ORVVER01"), kNothing},
      {"no end entry", noEnd, kNothing},
      {"key runs past the section", keyPastEnd, kNothing},
      {"value runs past the section", valuePastEnd, kNothing},
      {"half a length field", halfLength, kNothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every record sits in the same two-section image, so only the record differs between cases.
    const auto path = Write(ElfWithRecord(c.record).bytes);
    const VerInfo v(path);
    EXPECT_EQ(v.FilePath(), path);
    ExpectValues(v, c.expected);
  }
}

TEST_F(VerInfoFile, DamagedElfFilesReadAsHavingNoRecord) {
  const Bytes record = Built({.version = {1, 2, 3, 4}});
  // Builds an intact image, applies one change to its bytes and returns them.
  const auto damaged = [&record](std::function<void(ElfImage&)> damage) {
    ElfImage img = ElfWithRecord(record);
    damage(img);
    return img.bytes;
  };
  // Patches field `field` of section header `index`.
  const auto section = [&damaged](std::size_t index, std::size_t field, std::uint64_t value,
                                  int size) {
    return damaged([=](ElfImage& img) {
      // An index of SIZE_MAX selects the name table's header, whose index depends on the section
      // count.
      const std::size_t i = index == SIZE_MAX ? img.StrtabIndex() : index;
      PutLe(img.bytes, img.Header(i) + field, value, size);
    });
  };
  const auto header = [&damaged](std::size_t at, std::uint64_t value, int size) {
    return damaged([=](ElfImage& img) { PutLe(img.bytes, at, value, size); });
  };
  constexpr std::size_t kStr = SIZE_MAX;  // the section name table
  const Bytes intact = ElfWithRecord(record).bytes;
  const std::uint64_t fileSize = intact.size();
  // Reads the name table's size back from its header, the base for the off-by-one cases.
  const std::uint64_t strtabSize = [&] {
    const ElfImage img = ElfWithRecord(record);
    std::uint64_t size = 0;
    const std::size_t at = img.Header(img.StrtabIndex()) + kShSize;
    for (int i = 0; i < 8; ++i)
      size |= std::uint64_t{img.bytes[at + i]} << (8 * i);
    return size;
  }();

  struct Case {
    const char* name;
    Bytes file;
    bool readable;
  };
  // Each damage must make VerInfo find no record. The header's identity, section count, entry size
  // and name table index are checked against the file; a count of 5 where the image holds 4
  // headers reaches past it. Offsets plus sizes may neither run past the file nor overflow; NOBITS
  // sections are refused; the record name must match .orv_verinfo exactly. Cutting the name table
  // by one byte removes the zero after .orv_verinfo, the last name in it.
  const std::vector<Case> cases = {
      {"intact", intact, true},
      {"record section first", MakeElf({{".orv_verinfo", record}, {".text", Bytes(8)}}).bytes,
       true},
      {"no record section", MakeElf({{".text", Bytes(40, 0x90)}}).bytes, false},
      {"longer section name", MakeElf({{".orv_verinfo2", record}}).bytes, false},
      {"shorter section name", MakeElf({{".orv_verinf", record}}).bytes, false},
      {"empty file", {}, false},
      {"text file", TextBytes("FileVersion 1.2.3.4\n.orv_verinfo ORVVER01\n"), false},
      {"truncated header", Bytes(intact.begin(), intact.begin() + 40), false},
      {"not ELF magic", header(1, 'X', 1), false},
      {"32-bit class", header(4, 1, 1), false},
      {"big-endian", header(5, 2, 1), false},
      {"section table past the end", header(0x28, fileSize, 8), false},
      {"section table offset overflows", header(0x28, UINT64_MAX - 63, 8), false},
      {"one section more than the table holds", header(0x3C, 5, 2), false},
      {"no sections", header(0x3C, 0, 2), false},
      {"extended section count", header(0x3C, 0xFF00, 2), false},
      {"wrong section header size", header(0x3A, 32, 2), false},
      {"name table index out of range", header(0x3E, 4, 2), false},
      {"name table index escape value", header(0x3E, 0xFFFF, 2), false},
      {"name table index zero", header(0x3E, 0, 2), false},
      {"name offset past the name table", section(kRecordIndex, kShName, strtabSize + 3, 4), false},
      {"name offset at the largest value", section(kRecordIndex, kShName, UINT32_MAX, 4), false},
      {"name loses its terminating zero", section(kStr, kShSize, strtabSize - 1, 8), false},
      {"name table past the end", section(kStr, kShOffset, fileSize, 8), false},
      {"name table size past the end", section(kStr, kShSize, fileSize, 8), false},
      {"name table end overflows", section(kStr, kShOffset, UINT64_MAX - 2, 8), false},
      {"name table without file bytes", section(kStr, kShType, kNobits, 4), false},
      {"record offset past the end", section(kRecordIndex, kShOffset, fileSize, 8), false},
      {"record size past the end", section(kRecordIndex, kShSize, fileSize, 8), false},
      {"record end overflows", section(kRecordIndex, kShOffset, UINT64_MAX, 8), false},
      {"record size absurd", section(kRecordIndex, kShSize, std::uint64_t{1} << 40, 8), false},
      {"record without file bytes", section(kRecordIndex, kShType, kNobits, 4), false},
      {"record section larger than any record",
       [&record] {
         // One byte more than 1 MiB is refused although the record inside it is intact.
         Bytes huge = record;
         huge.resize(1024 * 1024 + 1);
         return ElfWithRecord(huge).bytes;
       }(),
       false},
      {"section table cut off", Bytes(intact.begin(), intact.end() - 1), false},
  };
  const Expected full{Block(1, 2, 3, 4), 0x0409, 0x04E4, "1.2.3.4"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A damaged file must give no values at all, never part of the record.
    ExpectValues(VerInfo(Write(c.file)), c.readable ? full : kNothing);
  }
}

TEST_F(VerInfoFile, PathsWithoutAReadableFileGiveNoValues) {
  // A missing file, a folder and an empty path each still report the path they were given.
  for (const auto& path : {dir_.path() / "missing", dir_.path(), std::filesystem::path()}) {
    SCOPED_TRACE(path.string());
    const VerInfo v(path);
    EXPECT_EQ(v.FilePath(), path);
    ExpectValues(v, kNothing);
  }
}

// The record the build macro puts into a linked executable can be read back from it.
TEST(VerInfo, ReadsTheRecordOfALinkedProgram) {
#ifdef ORV_VERINFO_FIXTURE_PROGRAM
  // The build defines this macro as the fixture program's path; without it the test fails rather
  // than passing unrun.
  const std::filesystem::path program = ORV_VERINFO_FIXTURE_PROGRAM;
  const VerInfo v(program);
  EXPECT_EQ(v.FilePath(), program);
  ExpectValues(v, {Block(1, 2, 3, 4), 0x0409, 0x04E4, "1.2.3.4"});
#else
  GTEST_FAIL() << "ORV_VERINFO_FIXTURE_PROGRAM must name the built verinfo_fixture_program";
#endif
}

}  // namespace
}  // namespace orv
