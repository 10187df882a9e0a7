#pragma once
// The program's version record. A Windows program file carries a version resource; here the
// build places the same information in a section of its own, ".orv_verinfo", of the executable,
// and VerInfo reads it back from the file. The record is built at compile time, so the numbers
// the about box shows are exactly the ones the build was configured with.
//
// Layout (all numbers little-endian):
//   "ORVVER01"                                     magic, 8 bytes
//   u16 keyLength, key, u16 valueLength, value     one entry, repeated
//   u16 0                                          end entry (key length 0)
// Keys follow the Windows resource paths:
//   "\"                                  the 52-byte fixed version block (13 u32, see below)
//   "\VarFileInfo\Translation"           u16 language, u16 code page, possibly more pairs
//   "\StringFileInfo\LLLLCCCC\<name>"    text without a terminating zero, LLLL = language and
//                                        CCCC = code page as upper-case hexadecimal
//
// In a .cpp at namespace scope, once per executable:
//   ORV_EMBED_VERSION_RECORD(1, 2, 3, 4)

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orv::verrec {

inline constexpr std::string_view kSectionName = ".orv_verinfo";
inline constexpr std::string_view kMagic = "ORVVER01";
inline constexpr std::string_view kRootKey = "\\";
inline constexpr std::string_view kTranslationKey = "\\VarFileInfo\\Translation";
inline constexpr std::size_t kFixedBlockSize = 13 * 4;
inline constexpr std::size_t kMaxFieldSize = 0xFFFF;  // keys and values carry a u16 length

// Fixed block constants, with the values a Windows application's resource would carry.
inline constexpr std::uint32_t kFixedSignature = 0xFEEF04BD;
inline constexpr std::uint32_t kFixedStrucVersion = 0x00010000;
inline constexpr std::uint32_t kFixedFlagsMask = 0x3F;
inline constexpr std::uint32_t kFixedOsNtWindows32 = 0x00040004;
inline constexpr std::uint32_t kFixedTypeApp = 1;

inline constexpr std::uint16_t kLanguageUsEnglish = 0x0409;
inline constexpr std::uint16_t kCodePageWindowsLatin1 = 0x04E4;

struct VersionNumbers {
  std::uint16_t majorNo = 0;
  std::uint16_t minorNo = 0;
  std::uint16_t patchNo = 0;
  std::uint16_t buildNo = 0;
};

struct RecordSpec {
  VersionNumbers version;  // written to the fixed block and to FileVersion/ProductVersion
  // When set, the fixed block carries these numbers instead, so a record can be made whose block
  // and texts disagree (which value a reader uses then is visible).
  std::optional<VersionNumbers> fixedVersion = std::nullopt;
  std::uint16_t language = kLanguageUsEnglish;
  std::uint16_t codePage = kCodePageWindowsLatin1;
  std::string_view productName = "VNA-ORV";
  std::string_view companyName = "HalvoDadidu";
};

constexpr void PutU16(std::vector<unsigned char>& out, std::uint16_t v) {
  out.push_back(static_cast<unsigned char>(v & 0xFF));
  out.push_back(static_cast<unsigned char>(v >> 8));
}

constexpr void PutU32(std::vector<unsigned char>& out, std::uint32_t v) {
  PutU16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  PutU16(out, static_cast<std::uint16_t>(v >> 16));
}

namespace detail {

template <typename Bytes>
constexpr void PutField(std::vector<unsigned char>& out, const Bytes& bytes) {
  if (bytes.size() > kMaxFieldSize) throw std::length_error("version record field too long");
  PutU16(out, static_cast<std::uint16_t>(bytes.size()));
  for (const auto b : bytes)
    out.push_back(static_cast<unsigned char>(b));
}

}  // namespace detail

// Appends one entry. The key must not be empty: a zero key length marks the end of the record.
constexpr void AppendEntry(std::vector<unsigned char>& out, std::string_view key,
                           std::span<const unsigned char> value) {
  if (key.empty()) throw std::invalid_argument("version record key is empty");
  detail::PutField(out, key);
  detail::PutField(out, value);
}

constexpr void AppendEntry(std::vector<unsigned char>& out, std::string_view key,
                           std::string_view text) {
  if (key.empty()) throw std::invalid_argument("version record key is empty");
  detail::PutField(out, key);
  detail::PutField(out, text);
}

constexpr void AppendMagic(std::vector<unsigned char>& out) {
  for (const char c : kMagic)
    out.push_back(static_cast<unsigned char>(c));
}

constexpr void AppendEnd(std::vector<unsigned char>& out) {
  PutU16(out, 0);
}

// "040904E4" for language 0x0409 and code page 0x04E4: the name of the string table that holds
// the texts in that language.
constexpr std::string TranslationName(std::uint16_t language, std::uint16_t codePage) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string name;
  for (const std::uint16_t v : {language, codePage}) {
    for (int shift = 12; shift >= 0; shift -= 4)
      name.push_back(kDigits[(v >> shift) & 0xF]);
  }
  return name;
}

constexpr std::string StringValueKey(std::uint16_t language, std::uint16_t codePage,
                                     std::string_view valueName) {
  std::string key = "\\StringFileInfo\\";
  key += TranslationName(language, codePage);
  key += '\\';
  key += valueName;
  return key;
}

constexpr std::string VersionText(const VersionNumbers& v) {
  std::string text;
  for (const std::uint16_t part : {v.majorNo, v.minorNo, v.patchNo, v.buildNo}) {
    if (!text.empty()) text += '.';
    char digits[5] = {};
    int count = 0;
    std::uint16_t rest = part;
    do {
      digits[count++] = static_cast<char>('0' + rest % 10);
      rest = static_cast<std::uint16_t>(rest / 10);
    } while (rest != 0);
    while (count > 0)
      text += digits[--count];
  }
  return text;
}

constexpr std::array<unsigned char, kFixedBlockSize> FixedBlockBytes(const VersionNumbers& v) {
  const std::uint32_t ms = static_cast<std::uint32_t>(v.majorNo) << 16 | v.minorNo;
  const std::uint32_t ls = static_cast<std::uint32_t>(v.patchNo) << 16 | v.buildNo;
  std::vector<unsigned char> bytes;
  for (const std::uint32_t field :
       {kFixedSignature, kFixedStrucVersion, ms, ls, ms, ls, kFixedFlagsMask, std::uint32_t{0},
        kFixedOsNtWindows32, kFixedTypeApp, std::uint32_t{0}, std::uint32_t{0}, std::uint32_t{0}}) {
    PutU32(bytes, field);
  }
  std::array<unsigned char, kFixedBlockSize> block{};
  std::copy(bytes.begin(), bytes.end(), block.begin());
  return block;
}

constexpr std::vector<unsigned char> BuildVersionRecord(const RecordSpec& recordInfo) {
  std::vector<unsigned char> out;
  AppendMagic(out);
  const auto fixed = FixedBlockBytes(recordInfo.fixedVersion.value_or(recordInfo.version));
  AppendEntry(out, kRootKey, std::span<const unsigned char>(fixed));
  std::vector<unsigned char> translation;
  PutU16(translation, recordInfo.language);
  PutU16(translation, recordInfo.codePage);
  AppendEntry(out, kTranslationKey, std::span<const unsigned char>(translation));
  const std::string versionText = VersionText(recordInfo.version);
  const auto key = [&recordInfo](std::string_view name) {
    return StringValueKey(recordInfo.language, recordInfo.codePage, name);
  };
  AppendEntry(out, key("CompanyName"), std::string_view(recordInfo.companyName));
  AppendEntry(out, key("FileVersion"), std::string_view(versionText));
  AppendEntry(out, key("ProductName"), std::string_view(recordInfo.productName));
  AppendEntry(out, key("ProductVersion"), std::string_view(versionText));
  AppendEnd(out);
  return out;
}

// The record as a fixed-size array, for a constant placed in the executable. N must be
// BuildVersionRecord(recordInfo).size(); a mismatch stops compilation.
template <std::size_t N>
constexpr std::array<unsigned char, N> BuildVersionRecordArray(const RecordSpec& recordInfo) {
  const std::vector<unsigned char> bytes = BuildVersionRecord(recordInfo);
  if (bytes.size() != N) throw std::logic_error("version record size mismatch");
  std::array<unsigned char, N> out{};
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return out;
}

}  // namespace orv::verrec

// "used" keeps the compiler from dropping the unreferenced constant; "retain" keeps the linker
// from dropping its section when unused sections are collected (--gc-sections).
#if defined(__has_attribute)
#if __has_attribute(retain)
#define ORV_VERSION_RECORD_RETAIN retain,
#endif
#endif
#ifndef ORV_VERSION_RECORD_RETAIN
#define ORV_VERSION_RECORD_RETAIN
#endif

// Defines the record for `recordInfo` (an orv::verrec::RecordSpec constant expression, in
// parentheses if it contains commas) in the section VerInfo looks for.
#define ORV_EMBED_VERSION_RECORD_FROM(recordInfo)                                                \
  namespace {                                                                                    \
  constexpr ::orv::verrec::RecordSpec orvVersionRecordSpec = recordInfo;                         \
  __attribute__((section(".orv_verinfo"),                                                        \
                 ORV_VERSION_RECORD_RETAIN used)) constexpr auto orvVersionRecord =              \
      ::orv::verrec::BuildVersionRecordArray<                                                    \
          ::orv::verrec::BuildVersionRecord(orvVersionRecordSpec).size()>(orvVersionRecordSpec); \
  }

// Defines the record for version major.minor.patch.build with this program's names.
#define ORV_EMBED_VERSION_RECORD(major_, minor_, patch_, build_) \
  ORV_EMBED_VERSION_RECORD_FROM((::orv::verrec::RecordSpec{      \
      .version = {                                               \
          .majorNo = (major_), .minorNo = (minor_), .patchNo = (patch_), .buildNo = (build_)}}))
