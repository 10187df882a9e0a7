#include "base/fd.h"

// The self-closing file descriptor and the reads and writes that retry until the count is done.

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace orv {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) Reset(other.Release());
  return *this;
}

int UniqueFd::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void UniqueFd::Reset(int fd) {
  if (fd_ >= 0 && fd_ != fd) ::close(fd_);
  fd_ = fd;
}

bool UniqueFd::Close() {
  if (fd_ < 0) return false;
  // Linux frees the descriptor even when close fails; retrying could close another file's.
  return ::close(Release()) == 0;
}

namespace {

// Repeats `transfer(done)` (a read or write of the bytes from `done` on) until `size` bytes
// went through or it returns 0; EINTR repeats. The count; nullopt on an error.
template <typename Transfer>
std::optional<std::size_t> Repeat(std::size_t size, Transfer&& transfer) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = transfer(done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

bool OffsetFits(std::uint64_t offset, std::size_t size) {
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
  return offset <= kMax && size <= kMax - offset;
}

}  // namespace

std::optional<std::size_t> ReadFull(int fd, std::span<std::uint8_t> out) {
  return Repeat(out.size(),
                [&](std::size_t done) { return ::read(fd, out.data() + done, out.size() - done); });
}

bool ReadExactly(int fd, std::span<std::uint8_t> out) {
  return ReadFull(fd, out) == out.size();
}

std::optional<std::size_t> ReadFullAt(int fd, std::uint64_t offset, std::span<std::uint8_t> out) {
  if (!OffsetFits(offset, out.size())) return std::nullopt;
  return Repeat(out.size(), [&](std::size_t done) {
    return ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
  });
}

bool ReadAt(int fd, std::uint64_t offset, std::span<std::uint8_t> out) {
  return ReadFullAt(fd, offset, out) == out.size();
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  // A write that takes nothing would repeat for ever: it counts as a failure.
  const std::optional<std::size_t> done = Repeat(bytes.size(), [&](std::size_t at) {
    return ::write(fd, bytes.data() + at, bytes.size() - at);
  });
  return done == bytes.size();
}

}  // namespace orv
