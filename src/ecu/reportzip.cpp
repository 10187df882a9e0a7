#include "ecu/reportzip.h"

// Reading the report template's zip package into memory and packing the filled document in
// memory.

#include <zip.h>

#include <memory>
#include <set>

#include "base/atomicfile.h"

namespace orv {

namespace {

// Closes what libzip opened when the reading ends, however it ends.
struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;
using FilePtr = std::unique_ptr<zip_file_t, FileCloser>;

// Reads one entry, at most `cap` bytes; nothing when it holds more, or less than it claims.
std::optional<std::string> ReadEntry(zip_t* archive, zip_uint64_t index, zip_uint64_t claimed,
                                     std::size_t cap) {
  if (claimed > cap) return std::nullopt;
  FilePtr file(zip_fopen_index(archive, index, 0));
  if (!file) return std::nullopt;
  std::string data(static_cast<std::size_t>(claimed), '\0');
  std::size_t got = 0;
  while (got < data.size()) {
    const zip_int64_t n = zip_fread(file.get(), data.data() + got, data.size() - got);
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  // The directory's size is only a claim: an entry that goes on past it is refused, and the
  // read to its end lets libzip check its CRC.
  char extra = 0;
  if (zip_fread(file.get(), &extra, 1) != 0) return std::nullopt;
  return data;
}

}  // namespace

std::optional<std::vector<ZipEntry>> ReadZip(std::span<const std::uint8_t> archive,
                                             const ZipLimits& limits) {
  if (archive.size() > limits.maxArchiveBytes) return std::nullopt;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  zip_error_fini(&error);
  if (source == nullptr) return std::nullopt;
  zip_error_init(&error);
  ArchivePtr zip(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
  zip_error_fini(&error);
  if (!zip) {
    zip_source_free(source);
    return std::nullopt;
  }

  const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  if (count < 0 || static_cast<std::uint64_t>(count) > limits.maxEntries) return std::nullopt;
  std::vector<ZipEntry> entries;
  std::set<std::string> names;
  std::size_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
        !(st.valid & ZIP_STAT_SIZE))
      return std::nullopt;
    std::string name(st.name);
    if (name.empty()) return std::nullopt;
    if (name.back() == '/') continue;  // folders are implied by the entry names
    if (!names.insert(name).second) return std::nullopt;
    const std::size_t room = std::min(limits.maxEntryBytes, limits.maxTotalBytes - total);
    std::optional<std::string> data = ReadEntry(zip.get(), index, st.size, room);
    if (!data) return std::nullopt;
    total += data->size();
    entries.push_back({std::move(name), std::move(*data)});
  }
  return entries;
}

std::optional<std::vector<ZipEntry>> ReadZipFile(const std::filesystem::path& path,
                                                 const ZipLimits& limits) {
  // One byte past the limit tells a file that is too long from one that just fits.
  const std::optional<std::vector<std::uint8_t>> bytes =
      ReadFileHead(path, limits.maxArchiveBytes + 1);
  if (!bytes) return std::nullopt;
  return ReadZip(*bytes, limits);
}

std::optional<std::vector<std::uint8_t>> WriteZip(const std::vector<ZipEntry>& entries,
                                                  std::time_t modified) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_error_fini(&error);
  if (buffer == nullptr) return std::nullopt;
  // The archive lives in `buffer`, which must outlast closing the archive to be read back.
  zip_source_keep(buffer);
  zip_error_init(&error);
  zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  zip_error_fini(&error);
  if (zip == nullptr) {
    zip_source_free(buffer);
    return std::nullopt;
  }
  bool ok = true;
  for (const ZipEntry& e : entries) {
    zip_source_t* data = zip_source_buffer(zip, e.data.data(), e.data.size(), 0);
    if (data == nullptr) {
      ok = false;
      break;
    }
    const zip_int64_t index = zip_file_add(zip, e.name.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(data);
      ok = false;
      break;
    }
    const auto at = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(zip, at, ZIP_CM_DEFLATE, 0) != 0 ||
        zip_file_set_mtime(zip, at, modified, 0) != 0) {
      ok = false;
      break;
    }
  }
  // A failed zip_close leaves the archive open.
  if (!ok || zip_close(zip) != 0) {
    zip_discard(zip);
    zip_source_free(buffer);
    return std::nullopt;
  }

  std::optional<std::vector<std::uint8_t>> out;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
      zip_source_open(buffer) == 0) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.size));
    if (zip_source_read(buffer, bytes.data(), bytes.size()) ==
        static_cast<zip_int64_t>(bytes.size()))
      out = std::move(bytes);
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  return out;
}

ZipEntry* FindEntry(std::vector<ZipEntry>& entries, std::string_view name) {
  for (ZipEntry& e : entries)
    if (e.name == name) return &e;
  return nullptr;
}

}  // namespace orv
