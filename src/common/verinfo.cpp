#include "common/verinfo.h"

// Reading the version record from the program file: finding its section, parsing its entries and
// answering queries for the fixed block and string values.

#include <algorithm>
#include <array>
#include <fstream>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "base/lebytes.h"
#include "common/version_record.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// ELF64 constants and field offsets, as the System V ABI defines them.
constexpr std::size_t kElfHeaderSize = 64;
constexpr std::size_t kSectionHeaderSize = 64;
constexpr std::size_t kEiClass = 4;
constexpr std::size_t kEiData = 5;
constexpr unsigned char kElfClass64 = 2;
constexpr unsigned char kElfDataLittleEndian = 1;
constexpr std::size_t kEShoff = 0x28;
constexpr std::size_t kEShentsize = 0x3A;
constexpr std::size_t kEShnum = 0x3C;
constexpr std::size_t kEShstrndx = 0x3E;
constexpr std::size_t kShName = 0;
constexpr std::size_t kShType = 4;
constexpr std::size_t kShOffset = 24;
constexpr std::size_t kShSize = 32;
constexpr std::uint32_t kShtNobits = 8;  // occupies no bytes in the file
// Section counts from 0xFF00 up mean "see section 0" (extended numbering). A program file never
// has that many sections, so such a file is not read.
constexpr std::uint16_t kShnLoreserve = 0xFF00;

// The record is a few hundred bytes; anything much larger is not one of ours.
constexpr std::uint64_t kMaxRecordSize = 1024 * 1024;

// a + b, or nothing when the sum does not fit.
std::optional<std::uint64_t> CheckedAdd(std::uint64_t a, std::uint64_t b) {
  if (b > std::numeric_limits<std::uint64_t>::max() - a) return std::nullopt;
  return a + b;
}

// Reads byte ranges of a file, refusing any range that does not lie wholly inside it.
class RangeReader {
 public:
  explicit RangeReader(const fs::path& path) {
    std::error_code ec;
    // Only a regular file: opening a pipe or a device could block or never end.
    if (!fs::is_regular_file(path, ec) || ec) return;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return;
    in_.open(path, std::ios::binary);
    if (!in_) return;
    size_ = size;
    ok_ = true;
  }

  bool Ok() const { return ok_; }
  std::uint64_t Size() const { return size_; }

  std::optional<std::vector<unsigned char>> Read(std::uint64_t offset, std::uint64_t count) {
    const auto end = CheckedAdd(offset, count);
    if (!ok_ || !end || *end > size_) return std::nullopt;
    // size_ comes from the file system, so both fit the stream's offsets in practice; check anyway.
    constexpr auto kMaxOff = static_cast<std::uint64_t>(std::numeric_limits<std::streamoff>::max());
    if (*end > kMaxOff || count > std::numeric_limits<std::size_t>::max()) return std::nullopt;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count));
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    if (!in_ || static_cast<std::uint64_t>(in_.gcount()) != count) return std::nullopt;
    return bytes;
  }

 private:
  std::ifstream in_;
  std::uint64_t size_ = 0;
  bool ok_ = false;
};

// The contents of the first section called `name` in an ELF64 little-endian file, or nothing.
std::optional<std::vector<unsigned char>> ReadElfSection(const fs::path& path,
                                                         std::string_view name) {
  RangeReader file(path);
  if (!file.Ok()) return std::nullopt;

  const auto header = file.Read(0, kElfHeaderSize);
  if (!header) return std::nullopt;
  const unsigned char* h = header->data();
  if (h[0] != 0x7F || h[1] != 'E' || h[2] != 'L' || h[3] != 'F') return std::nullopt;
  if (h[kEiClass] != kElfClass64 || h[kEiData] != kElfDataLittleEndian) return std::nullopt;

  const std::uint64_t shoff = LoadLe64(h + kEShoff);
  const std::uint16_t shentsize = LoadLe16(h + kEShentsize);
  const std::uint16_t shnum = LoadLe16(h + kEShnum);
  const std::uint16_t shstrndx = LoadLe16(h + kEShstrndx);
  if (shnum == 0 || shnum >= kShnLoreserve) return std::nullopt;
  if (shentsize != kSectionHeaderSize) return std::nullopt;
  // Index 0 is the null section, which names no string table.
  if (shstrndx == 0 || shstrndx >= shnum) return std::nullopt;

  // At most 0xFEFF * 64 bytes, and Read() refuses a table that runs past the end of the file.
  const auto table = file.Read(shoff, std::uint64_t{shnum} * kSectionHeaderSize);
  if (!table) return std::nullopt;
  const auto section = [&table](std::size_t index) {
    return table->data() + index * kSectionHeaderSize;
  };

  const unsigned char* strtab = section(shstrndx);
  if (LoadLe32(strtab + kShType) == kShtNobits) return std::nullopt;
  const std::uint64_t strOffset = LoadLe64(strtab + kShOffset);
  const std::uint64_t strSize = LoadLe64(strtab + kShSize);
  const auto strEnd = CheckedAdd(strOffset, strSize);
  if (!strEnd || *strEnd > file.Size()) return std::nullopt;

  // The name must be followed by its terminating zero inside the string table, so a longer name
  // that starts the same way does not match.
  const std::uint64_t nameBytes = name.size() + 1;
  for (std::size_t i = 1; i < shnum; ++i) {
    const unsigned char* s = section(i);
    const std::uint32_t nameOffset = LoadLe32(s + kShName);
    if (nameOffset >= strSize || strSize - nameOffset < nameBytes) continue;
    const auto candidate = file.Read(strOffset + nameOffset, nameBytes);
    if (!candidate) return std::nullopt;
    if (candidate->back() != 0 || !std::equal(name.begin(), name.end(), candidate->begin())) {
      continue;
    }
    if (LoadLe32(s + kShType) == kShtNobits) return std::nullopt;
    const std::uint64_t size = LoadLe64(s + kShSize);
    if (size > kMaxRecordSize) return std::nullopt;
    return file.Read(LoadLe64(s + kShOffset), size);
  }
  return std::nullopt;
}

struct Entry {
  std::string_view key;
  std::span<const unsigned char> value;
};

// Splits the record into its entries. A record is used only when it is whole, from the magic to
// the end entry; a damaged one counts as no record rather than as half of one. Bytes after the
// end entry (alignment padding, a second record) are ignored.
std::optional<std::vector<Entry>> ParseRecord(std::span<const unsigned char> record) {
  const std::string_view magic = verrec::kMagic;
  if (record.size() < magic.size() || !std::equal(magic.begin(), magic.end(), record.begin())) {
    return std::nullopt;
  }
  std::size_t pos = magic.size();
  // Reads a u16 length and that many bytes at pos, or nothing when they run past the record.
  const auto field = [&record, &pos]() -> std::optional<std::span<const unsigned char>> {
    if (record.size() - pos < 2) return std::nullopt;
    const std::size_t length = LoadLe16(record.data() + pos);
    pos += 2;
    if (record.size() - pos < length) return std::nullopt;
    const auto bytes = record.subspan(pos, length);
    pos += length;
    return bytes;
  };
  std::vector<Entry> entries;
  for (;;) {
    const auto key = field();
    if (!key) return std::nullopt;
    if (key->empty()) return entries;
    const auto value = field();
    if (!value) return std::nullopt;
    entries.push_back(
        {std::string_view(reinterpret_cast<const char*>(key->data()), key->size()), *value});
  }
}

// The value stored under `key`; the first one if the key appears twice.
std::optional<std::span<const unsigned char>> Query(const std::vector<Entry>& entries,
                                                    std::string_view key) {
  const auto it =
      std::find_if(entries.begin(), entries.end(), [key](const Entry& e) { return e.key == key; });
  if (it == entries.end()) return std::nullopt;
  return it->value;
}

FixedVersionBlock DecodeFixedBlock(std::span<const unsigned char> bytes) {
  std::array<std::uint32_t, 13> f{};
  for (std::size_t i = 0; i < f.size(); ++i)
    f[i] = LoadLe32(bytes.data() + i * 4);
  return {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12]};
}

}  // namespace

VerInfo::VerInfo(std::filesystem::path file) : path_(std::move(file)) {
  const auto section = ReadElfSection(path_, verrec::kSectionName);
  if (!section) return;
  const auto entries = ParseRecord(*section);
  if (!entries) return;

  const auto fixed = Query(*entries, verrec::kRootKey);
  if (!fixed || fixed->size() != verrec::kFixedBlockSize) return;
  fixed_ = DecodeFixedBlock(*fixed);

  const auto translation = Query(*entries, verrec::kTranslationKey);
  if (!translation || translation->size() < 4) return;
  language_ = LoadLe16(translation->data());
  codePage_ = LoadLe16(translation->data() + 2);

  const auto version = Query(*entries, verrec::StringValueKey(language_, codePage_, "FileVersion"));
  if (version) fileVersion_.assign(version->begin(), version->end());
}

}  // namespace orv
