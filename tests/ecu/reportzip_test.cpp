/*
 * Tests that WriteZip output reads back through ReadZip and that ReadZip refuses archives past
 * ZipLimits or with broken data. Sample mixes small text, a large compressible part, an empty part
 * and every byte value. Noise gives data that does not compress. Patch forges header fields in
 * place.
 */
#include "ecu/reportzip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace orv {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<ZipEntry> Sample() {
  std::string binary;
  for (int i = 0; i < 256; ++i)
    binary += static_cast<char>(i);
  return {{"[Content_Types].xml", "<Types/>"},
          {"word/document.xml", std::string(5000, 'x')},
          {"word/empty.xml", ""},
          {"word/media/raw.bin", binary}};
}

// Compares names and data in order; the four-iterator std::equal also fails when the lengths
// differ.
bool Same(const std::vector<ZipEntry>& a, const std::vector<ZipEntry>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.name == y.name && x.data == y.data;
  });
}

// Bytes that do not compress.
std::string Noise(std::size_t n) {
  // A fixed seed gives the same bytes on every run, so the test is repeatable.
  std::mt19937 random(7);
  std::string s(n, '\0');
  for (char& c : s)
    c = static_cast<char>(random());
  return s;
}

// Overwrites the 32-bit field at `offset` of every header with this signature.
void Patch(Bytes& zip, std::uint32_t signature, std::size_t offset, std::uint32_t value) {
  // Tests every offset for the signature's four bytes in little-endian order, stopping where the
  // patched field would run past the end.
  for (std::size_t i = 0; i + offset + 4 <= zip.size(); ++i) {
    if (zip[i] == (signature & 0xFF) && zip[i + 1] == ((signature >> 8) & 0xFF) &&
        zip[i + 2] == ((signature >> 16) & 0xFF) && zip[i + 3] == (signature >> 24)) {
      // Stores the value little-endian, as zip header fields are.
      for (int b = 0; b < 4; ++b)
        zip[i + offset + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(value >> (8 * b));
    }
  }
}

TEST(ReportZip, WrittenEntriesReadBackTheSameAndTheSameWay) {
  const auto zip = WriteZip(Sample(), 1767225600);
  ASSERT_TRUE(zip);
  const auto back = ReadZip(*zip);
  ASSERT_TRUE(back);
  EXPECT_TRUE(Same(*back, Sample()));
  // Same entries and stamp, same bytes: the shipped template is reproducible.
  EXPECT_EQ(WriteZip(Sample(), 1767225600), zip);
}

// Whatever an archive claims, nothing past the limits is read and nothing broken is accepted.
TEST(ReportZip, ArchivesBeyondTheLimitsOrBrokenAreRefused) {
  // Worked numbers: good holds 60 + 40 = 100 bytes, within the total of 150. Two entries of 80
  // each are within the 100 per entry but give 160 over the total. 100 bytes is accepted and 101
  // refused, so the entry limit is inclusive. Four entries exceed the limit of three.
  const ZipLimits small{
      .maxArchiveBytes = 4096, .maxEntries = 3, .maxEntryBytes = 100, .maxTotalBytes = 150};
  const auto zipOf = [](std::vector<ZipEntry> entries) { return *WriteZip(entries, 0); };
  const Bytes good = zipOf({{"a", std::string(60, 'a')}, {"b", std::string(40, 'b')}});

  Bytes lyingSize = zipOf({{"a", std::string(90, 'a')}});
  Patch(lyingSize, 0x04034b50, 22, 10);  // local header: uncompressed size
  Patch(lyingSize, 0x02014b50, 24, 10);  // central directory: the same
  Bytes badCrc = zipOf({{"a", std::string(90, 'a')}});
  // Offsets 14 and 16 are the CRC-32 fields of the local and central headers.
  Patch(badCrc, 0x04034b50, 14, 0x12345678);
  Patch(badCrc, 0x02014b50, 16, 0x12345678);
  Bytes truncated = good;
  // Cutting 10 bytes removes the end of the central directory record.
  truncated.resize(good.size() - 10);
  const std::string garbage = "this is no zip archive";

  struct Case {
    const char* what;
    Bytes archive;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"within the limits", good, true},
      {"entry at its limit", zipOf({{"a", std::string(100, 'a')}}), true},
      {"entry past its limit", zipOf({{"a", std::string(101, 'a')}}), false},
      {"too many entries", zipOf({{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}}), false},
      {"entries past the total", zipOf({{"a", std::string(80, 'a')}, {"b", std::string(80, 'b')}}),
       false},
      {"archive past its limit", zipOf({{"a", Noise(5000)}}), false},
      {"size claimed smaller than the data", lyingSize, false},
      {"checksum wrong", badCrc, false},
      {"cut short", truncated, false},
      {"no archive", Bytes(garbage.begin(), garbage.end()), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadZip(c.archive, small).has_value(), c.accepted) << c.what;
}

}  // namespace
}  // namespace orv
