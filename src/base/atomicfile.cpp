#include "base/atomicfile.h"

// Reading the head of a file with a size cap, and writing, copying and creating files through a
// temporary file that is renamed over the target.

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/fd.h"

namespace orv {

std::optional<std::vector<std::uint8_t>> ReadFileHead(const std::filesystem::path& path,
                                                      std::size_t maxBytes) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) return std::nullopt;
  // Size the buffer by the file, not by the cap: the cap may be far larger than the file.
  struct stat st {};
  std::size_t want = maxBytes;
  if (::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode))
    want = std::min<std::size_t>(maxBytes, static_cast<std::size_t>(st.st_size));
  std::vector<std::uint8_t> bytes(want);
  const std::optional<std::size_t> got = ReadFull(fd.Get(), bytes);
  if (!got) return std::nullopt;  // a folder, or an I/O error
  bytes.resize(*got);
  return bytes;
}

bool WriteFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  AtomicFileWriter out(path);
  return out.Write(bytes) && out.Commit();
}

namespace {

// Creates a file of a name no other file has: `name`'s last six characters are replaced until
// the name is free. Unlike mkstemp, which makes every file 0600, the file gets 0666 less the
// user's umask like any other file the user creates; the kernel applies the umask, so it need
// not be read (umask() would change it for every thread while it is read).
int CreateUniqueFile(std::string& name) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr std::size_t kSuffix = 6;
  if (name.size() < kSuffix) return -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[kSuffix] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      // Without the kernel's randomness the names are only tried in turn; O_EXCL keeps it safe.
      for (std::size_t i = 0; i < kSuffix; ++i)
        random[i] = static_cast<unsigned char>((::getpid() >> (4 * i)) + attempt * 7 + i);
    }
    for (std::size_t i = 0; i < kSuffix; ++i)
      name[name.size() - kSuffix + i] = kLetters[random[i] % (sizeof kLetters - 1)];
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target) : target_(std::move(target)) {
  // A unique temporary name beside the target, so that the rename stays on one file system.
  tmp_ = target_.string() + ".XXXXXX";
  fd_.Reset(CreateUniqueFile(tmp_));
  ok_ = fd_.Valid();
  if (!ok_) tmp_.clear();
  if (ok_) {
    // A file that is replaced keeps the permissions its owner gave it.
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode) && old.st_uid == ::geteuid())
      ::fchmod(fd_.Get(), old.st_mode & 0777);
    buffer_.resize(std::size_t{1} << 16);
  }
}

AtomicFileWriter::~AtomicFileWriter() {
  Discard();
}

bool AtomicFileWriter::Write(const void* data, std::size_t n) {
  if (!ok_) return false;
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    if (used_ == buffer_.size() && !Flush()) return false;
    const std::size_t take = std::min(n, buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, p, take);
    used_ += take;
    p += take;
    n -= take;
  }
  return true;
}

bool AtomicFileWriter::Flush() {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer_.data());
  if (!WriteAll(fd_.Get(), std::span(bytes, used_))) {
    ok_ = false;
    return false;
  }
  used_ = 0;
  return true;
}

bool AtomicFileWriter::Commit() {
  return Publish(true) == NewFileResult::Written;
}

NewFileResult AtomicFileWriter::CommitNew() {
  return Publish(false);
}

namespace {

// Renames `from` to `to` unless `to` exists; the test and the rename are one step. File
// systems without that rename get a hard link, which fails on an existing name just as well.
int RenameNoReplace(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (::link(from, to) != 0) return -1;
  ::unlink(from);
  return 0;
}

}  // namespace

NewFileResult AtomicFileWriter::Publish(bool replace) {
  if (!ok_ || !Flush() || (sync_ && ::fsync(fd_.Get()) != 0)) {
    Discard();
    return NewFileResult::Failed;
  }
  const bool closed = fd_.Close();
  const int moved = !closed   ? -1
                    : replace ? std::rename(tmp_.c_str(), target_.c_str())
                              : RenameNoReplace(tmp_.c_str(), target_.c_str());
  if (moved != 0) {
    const bool exists = closed && !replace && errno == EEXIST;
    ok_ = false;
    ::unlink(tmp_.c_str());
    tmp_.clear();
    return exists ? NewFileResult::Exists : NewFileResult::Failed;
  }
  ok_ = false;  // done: nothing more may be written
  tmp_.clear();
  if (!sync_) return NewFileResult::Written;
  // Make the rename itself durable.
  std::filesystem::path folder = target_.parent_path();
  if (folder.empty()) folder = ".";
  const UniqueFd dirFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.Valid()) ::fsync(dirFd.Get());
  return NewFileResult::Written;
}

std::optional<std::uint64_t> AtomicFileWriter::WriteFrom(const std::filesystem::path& from,
                                                         std::uint64_t maxBytes) {
  const UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.Valid()) return std::nullopt;
  std::vector<std::uint8_t> chunk(std::size_t{1} << 16);
  std::uint64_t copied = 0;
  bool readOk = true;
  while (ok_ && copied < maxBytes) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes - copied, chunk.size()));
    const std::optional<std::size_t> got = ReadFull(in.Get(), std::span(chunk.data(), want));
    if (!got) readOk = false;
    if (!got || *got == 0) break;
    Write(chunk.data(), *got);
    copied += *got;
  }
  if (!readOk || !ok_) return std::nullopt;
  return copied;
}

NewFileResult WriteNewFileAtomic(const std::filesystem::path& path,
                                 std::span<const std::uint8_t> bytes) {
  AtomicFileWriter out(path);
  if (!out.Write(bytes)) return NewFileResult::Failed;
  return out.CommitNew();
}

bool CopyFileAtomic(const std::filesystem::path& from, const std::filesystem::path& to) {
  AtomicFileWriter out(to);
  return out.WriteFrom(from).has_value() && out.Commit();
}

void AtomicFileWriter::Discard() {
  ok_ = false;
  fd_.Reset();
  if (!tmp_.empty()) {
    ::unlink(tmp_.c_str());
    tmp_.clear();
  }
}

}  // namespace orv
