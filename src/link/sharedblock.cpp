#include "link/sharedblock.h"

// The shared block with its locks and status byte, the user's private folder, the hub's socket
// path, and the hub's datagrams encoded and decoded.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <utility>

namespace orv {

namespace {

// The lock bytes lie past anything a reply can fill, and so do the turn counters: how many turns
// were taken so far, and how many clients wait for one.
constexpr off_t kTurnByte = kSharedBlockSize - 2;
constexpr off_t kPenByte = kSharedBlockSize - 1;
constexpr std::size_t kTurnsTakenAt = kSharedBlockSize - 16;
constexpr std::size_t kWaitingAt = kSharedBlockSize - 12;
// How long a client that just had its turn holds back for a waiting one. Short: a client that
// died while waiting leaves its count behind.
constexpr auto kTurnGrace = std::chrono::milliseconds(2);
constexpr auto kLockLook = std::chrono::microseconds(200);

bool SetLock(int fd, off_t byte, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = byte;
  fl.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

}  // namespace

std::string DefaultBlockName() {
  return std::string(kSharedBlockName) + "." + std::to_string(::geteuid());
}

std::optional<std::filesystem::path> UserPrivateDir(const std::filesystem::path& base, bool make) {
  const std::filesystem::path dir = base / ("orv-" + std::to_string(::geteuid()));
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) {
    if (errno != ENOENT || !make) return std::nullopt;
    // Made for the user alone; a folder someone else made first at that name fails below.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    if (::lstat(dir.c_str(), &st) != 0) return std::nullopt;
    if (S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) != 0700 &&
        ::chmod(dir.c_str(), 0700) == 0)
      st.st_mode = (st.st_mode & ~07777) | 0700;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0700)
    return std::nullopt;
  return dir;
}

std::optional<std::filesystem::path> HubSocketPath(const char* runtimeDir, bool make) {
  if (runtimeDir != nullptr && runtimeDir[0] == '/')
    return std::filesystem::path(runtimeDir) / kHubSocketName;
  const auto dir = UserPrivateDir("/tmp", make);
  if (!dir) return std::nullopt;
  return *dir / kHubSocketName;
}

std::string EncodeHubMessage(std::string_view name, std::uint32_t wParam, std::uint32_t lParam) {
  std::string out(name);
  out.push_back('\0');
  for (std::uint32_t v : {wParam, lParam}) {
    for (int i = 0; i < 4; ++i)
      out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  return out;
}

std::optional<HubMessage> DecodeHubMessage(std::span<const std::uint8_t> bytes) {
  std::size_t end = 0;
  while (end < bytes.size() && bytes[end] != 0)
    ++end;
  // The name, its 0 byte and exactly two parameters.
  if (end == 0 || bytes.size() != end + 1 + 8) return std::nullopt;
  HubMessage m;
  m.name.assign(reinterpret_cast<const char*>(bytes.data()), end);
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v |= static_cast<std::uint32_t>(bytes[at + static_cast<std::size_t>(i)]) << (8 * i);
    return v;
  };
  m.wParam = u32(end + 1);
  m.lParam = u32(end + 5);
  return m;
}

BlockOpen SharedBlock::Open(const std::string& name) {
  Close();
  UniqueFd fd(::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!fd.Valid()) {
    if (errno != EEXIST) return BlockOpen::CreateFailed;
    fd.Reset(::shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0));
    if (!fd.Valid()) return BlockOpen::CreateFailed;
  }
  struct stat st {};
  // Another user's block could feed us any reply it likes.
  if (::fstat(fd.Get(), &st) != 0 || st.st_uid != ::geteuid()) return BlockOpen::ConnectFailed;
  // Just created here, or by a peer that has not sized it yet.
  if (st.st_size == 0 && ::ftruncate(fd.Get(), static_cast<off_t>(kSharedBlockSize)) == 0)
    st.st_size = static_cast<off_t>(kSharedBlockSize);
  // A smaller block would be read past its end.
  if (st.st_size < static_cast<off_t>(kSharedBlockSize)) return BlockOpen::ConnectFailed;
  if ((st.st_mode & 077) != 0) ::fchmod(fd.Get(), 0600);
  void* view = ::mmap(nullptr, kSharedBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd.Get(), 0);
  if (view == MAP_FAILED) return BlockOpen::ConnectFailed;
  fd_ = std::move(fd);
  view_ = static_cast<std::uint8_t*>(view);
  return BlockOpen::Ok;
}

void SharedBlock::Close() {
  if (view_ != nullptr) ::munmap(view_, kSharedBlockSize);
  view_ = nullptr;
  // Closing the descriptor also drops any lock still held through it.
  fd_.Reset();
}

bool SharedBlock::Intact() const {
  struct stat st {};
  return fd_.Valid() && ::fstat(fd_.Get(), &st) == 0 &&
         st.st_size >= static_cast<off_t>(kSharedBlockSize);
}

std::uint8_t SharedBlock::LoadStatus() const {
  return std::atomic_ref<std::uint8_t>(view_[kBlockStatus]).load(std::memory_order_acquire);
}

void SharedBlock::StoreStatus(std::uint8_t status) {
  std::atomic_ref<std::uint8_t>(view_[kBlockStatus]).store(status, std::memory_order_release);
}

bool SharedBlock::TryLock(Lock lock, Deadline deadline) {
  const off_t byte = lock == Lock::Turn ? kTurnByte : kPenByte;
  for (;;) {
    if (SetLock(fd_.Get(), byte, F_WRLCK)) return true;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kLockLook);
  }
}

bool SharedBlock::Acquire(Lock lock, Deadline deadline) {
  if (!fd_.Valid()) return false;
  if (lock == Lock::Pen) return TryLock(lock, deadline);

  // The turn counters lie near the block's end: each look at them first makes sure it is still
  // there, also after waiting for the lock.
  if (!Intact()) return false;
  std::atomic_ref<std::uint32_t> waiting(*reinterpret_cast<std::uint32_t*>(view_ + kWaitingAt));
  std::atomic_ref<std::uint32_t> taken(*reinterpret_cast<std::uint32_t*>(view_ + kTurnsTakenAt));
  const std::uint32_t others = waiting.fetch_add(1, std::memory_order_acq_rel);
  // The lock itself is not fair: the client that lets it go would take it again at once.
  if (myTurn_ && others > 0) {
    const auto graceEnd = std::min(deadline, std::chrono::steady_clock::now() + kTurnGrace);
    while (Intact() && taken.load(std::memory_order_acquire) == *myTurn_ &&
           std::chrono::steady_clock::now() < graceEnd)
      std::this_thread::sleep_for(kLockLook);
  }
  const bool held = TryLock(lock, deadline);
  if (!Intact()) {
    if (held) Release(lock);
    return false;
  }
  if (held) myTurn_ = taken.fetch_add(1, std::memory_order_acq_rel) + 1;
  waiting.fetch_sub(1, std::memory_order_acq_rel);
  return held;
}

void SharedBlock::Release(Lock lock) {
  if (fd_.Valid()) SetLock(fd_.Get(), lock == Lock::Turn ? kTurnByte : kPenByte, F_UNLCK);
}

}  // namespace orv
