#pragma once
// Whole-file reading with a size cap, and writing that never leaves a half file where a good
// one stood: the bytes go to a temporary file beside the target, are flushed to the disk, and
// the temporary file is then renamed over the target.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/fd.h"

namespace orv {

// Reads at most `maxBytes` from the start of the file. Empty when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> ReadFileHead(const std::filesystem::path& path,
                                                      std::size_t maxBytes);

// True when the file now holds exactly `bytes`. On failure the old file, if any, is unchanged
// and no temporary file is left behind.
bool WriteFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// How writing a file that must not replace another ended.
enum class NewFileResult { Written, Exists, Failed };

// Like WriteFileAtomic, but never replaces a file: when `path` is taken, also by a file that
// turned up while the bytes were written, nothing is written and the result is Exists.
NewFileResult WriteNewFileAtomic(const std::filesystem::path& path,
                                 std::span<const std::uint8_t> bytes);

// Copies `from` to `to` through a temporary file beside `to`. False when anything failed, and
// then `to` is as it was.
bool CopyFileAtomic(const std::filesystem::path& from, const std::filesystem::path& to);

// Writes a file through a buffer into a temporary file beside the target; Commit flushes it
// to the disk and renames it over the target. Without a successful Commit the temporary file
// is removed and the target is unchanged.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::filesystem::path target);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // False once anything failed (also when the temporary file could not be created).
  bool Ok() const { return ok_; }
  bool Write(const void* data, std::size_t n);
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  bool Write(std::span<const std::uint8_t> bytes) { return Write(bytes.data(), bytes.size()); }
  // Appends the bytes of the file `from`, at most `maxBytes`, in pieces. The number of bytes
  // appended (fewer when `from` is shorter), or nothing when `from` could not be opened or read
  // or the writer failed.
  std::optional<std::uint64_t> WriteFrom(const std::filesystem::path& from,
                                         std::uint64_t maxBytes = UINT64_MAX);
  bool Commit();
  // Commit then forces neither the bytes nor the rename to the disk: for files whose loss in a
  // crash costs nothing but building them again, such as caches. The rename still keeps a half
  // file from being read.
  void SkipSync() { sync_ = false; }
  // Like Commit, but the target is only created, never replaced.
  NewFileResult CommitNew();

 private:
  NewFileResult Publish(bool replace);
  bool Flush();
  void Discard();

  std::filesystem::path target_;
  std::string tmp_;
  UniqueFd fd_;
  bool ok_ = false;
  bool sync_ = true;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

}  // namespace orv
