#pragma once
// A file descriptor that closes itself, and the reads and writes that finish what they start:
// they go on after a short transfer and after a signal (EINTR) until the count is done, the file
// ends or a real error comes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace orv {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  ~UniqueFd() { Reset(); }

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int Release();
  // Closes the held descriptor (if any) and holds `fd` instead.
  void Reset(int fd = -1);
  // Closes now and tells whether the close succeeded: a writer must know, since a failed
  // close can mean lost data. False when nothing was held.
  bool Close();

 private:
  int fd_ = -1;
};

// Reads until `out` is full or the file ends. The number of bytes read; nullopt on an error.
std::optional<std::size_t> ReadFull(int fd, std::span<std::uint8_t> out);
// Reads all of `out`: false on an error or when the file ends first.
bool ReadExactly(int fd, std::span<std::uint8_t> out);
// The same at an absolute offset (pread), leaving the file position alone.
std::optional<std::size_t> ReadFullAt(int fd, std::uint64_t offset, std::span<std::uint8_t> out);
bool ReadAt(int fd, std::uint64_t offset, std::span<std::uint8_t> out);
// Writes all of `bytes`: false on an error.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes);

}  // namespace orv
