#pragma once
// The zip packages of the report: the template is read into memory, entry by entry, with every
// size checked before it is trusted, and the filled document is packed in memory so that it
// can be written to its file in one piece.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct ZipEntry {
  std::string name;
  std::string data;
};

// What a package may hold before it is refused. A word-processor template is a few files of a
// few kilobytes; these leave room for pictures and keep a hostile archive from filling memory.
struct ZipLimits {
  std::size_t maxArchiveBytes = std::size_t{16} << 20;
  std::size_t maxEntries = 256;
  std::size_t maxEntryBytes = std::size_t{8} << 20;
  std::size_t maxTotalBytes = std::size_t{32} << 20;
};

// The file entries of the archive, in its order (folder entries are left out). Nothing when the
// bytes are no zip archive, an entry cannot be read or fails its check, an entry name repeats,
// or a limit is exceeded, whatever the archive's directory claims.
std::optional<std::vector<ZipEntry>> ReadZip(std::span<const std::uint8_t> archive,
                                             const ZipLimits& limits = {});
std::optional<std::vector<ZipEntry>> ReadZipFile(const std::filesystem::path& path,
                                                 const ZipLimits& limits = {});

// The entries as a deflated zip archive, each stamped with `modified`. Nothing on failure.
std::optional<std::vector<std::uint8_t>> WriteZip(const std::vector<ZipEntry>& entries,
                                                  std::time_t modified);

// The entry of this name, or none.
ZipEntry* FindEntry(std::vector<ZipEntry>& entries, std::string_view name);

}  // namespace orv
