#pragma once
// Reads the version record that the build embeds in the program file, in the shape of a
// Windows version resource: a fixed version block, a translation table and string values.

#include <cstdint>
#include <filesystem>
#include <string>

namespace orv {

struct FixedVersionBlock {  // 52 bytes in the record
  std::uint32_t signature = 0;
  std::uint32_t strucVersion = 0;
  std::uint32_t fileVersionMS = 0;
  std::uint32_t fileVersionLS = 0;
  std::uint32_t productVersionMS = 0;
  std::uint32_t productVersionLS = 0;
  std::uint32_t fileFlagsMask = 0;
  std::uint32_t fileFlags = 0;
  std::uint32_t fileOS = 0;
  std::uint32_t fileType = 0;
  std::uint32_t fileSubtype = 0;
  std::uint32_t fileDateMS = 0;
  std::uint32_t fileDateLS = 0;

  bool operator==(const FixedVersionBlock&) const = default;
};

// Reads the record from the ".orv_verinfo" section of an ELF64 little-endian file, in the order
// a Windows program reads its version resource:
//   - no file, not such an ELF file, a damaged one, no section or no well-formed record, or no
//     52-byte fixed block: every value stays empty;
//   - no translation of at least one language/code page pair: only the fixed block is set;
//   - no FileVersion text for the first translation: FileVersion stays empty.
// The reader checks every offset, size and count it takes from the file before using it.
class VerInfo {
 public:
  explicit VerInfo(std::filesystem::path file);

  const std::filesystem::path& FilePath() const { return path_; }
  const FixedVersionBlock& Fixed() const { return fixed_; }
  // The first pair of the translation table; 0 when there is none.
  std::uint16_t Language() const { return language_; }
  std::uint16_t CodePage() const { return codePage_; }
  // The "FileVersion" string value; empty when the file has no record or the record lacks it.
  const std::string& FileVersion() const { return fileVersion_; }

 private:
  std::filesystem::path path_;
  FixedVersionBlock fixed_;
  std::uint16_t language_ = 0;
  std::uint16_t codePage_ = 0;
  std::string fileVersion_;
};

}  // namespace orv
