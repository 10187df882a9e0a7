#pragma once
// A runtime folder and a shared block name of a test's own, so that tests of the communication
// server never meet another test's server, or the user's: $XDG_RUNTIME_DIR points at a fresh
// folder while the test runs, and the block is removed afterwards.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "link/sharedblock.h"
#include "temp_dir.h"

namespace orv::test {

class BridgeEnv {
 public:
  BridgeEnv() {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) oldRuntime_ = old;
    ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    std::random_device rd;
    blockName_ = "/orv-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd());
  }
  ~BridgeEnv() {
    ::shm_unlink(blockName_.c_str());
    if (oldRuntime_) {
      ::setenv("XDG_RUNTIME_DIR", oldRuntime_->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }
  BridgeEnv(const BridgeEnv&) = delete;
  BridgeEnv& operator=(const BridgeEnv&) = delete;

  const std::string& BlockName() const { return blockName_; }
  std::filesystem::path SocketPath() const {
    return HubSocketPath(dir_.path().c_str(), false).value();
  }
  const std::filesystem::path& Dir() const { return dir_.path(); }

  // A block of this size, made before anyone else opens it.
  void MakeBlock(off_t size) {
    const int fd = ::shm_open(blockName_.c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0) return;
    if (::ftruncate(fd, size) != 0) ::shm_unlink(blockName_.c_str());
    ::close(fd);
  }
  // A datagram socket bound at the server's place; the caller closes it.
  int Listen() const {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = SocketPath().string();
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    return fd;
  }

 private:
  TempDir dir_;
  std::string blockName_;
  std::optional<std::string> oldRuntime_;
};

}  // namespace orv::test
