#pragma once
// The umask a test needs for its own duration, and the permission bits of a file.

#include <sys/stat.h>

#include <filesystem>

namespace orv::test {

// The process's umask, changed for a test's duration and restored afterwards. Only for tests
// that run no other thread while it is set: the umask is the whole process's.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t old_;
};

// The file's permission bits; -1 when it cannot be looked at.
inline int PermissionsOf(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

}  // namespace orv::test
