#pragma once
// The hub's datagram socket, NodHub in the user's runtime folder: made for the user alone, and
// removed again when the hub ends. A socket left behind by a hub that died is taken over; one of
// a hub still running, or of another user, is not.

#include <sys/socket.h>
#include <sys/un.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "base/fd.h"

namespace orv::hub {

class HubSocket {
 public:
  HubSocket() = default;
  ~HubSocket() { Close(); }
  HubSocket(const HubSocket&) = delete;
  HubSocket& operator=(const HubSocket&) = delete;

  // Binds the socket at `path`. Returns an error text, empty when all is well.
  std::string Open(const std::filesystem::path& path);
  // Closes the socket and removes its file, if it is still ours.
  void Close();
  int Fd() const { return fd_.Get(); }

  struct Datagram {
    std::size_t size = 0;
    sockaddr_un from{};
    socklen_t fromLength = 0;
  };
  // One waiting datagram into `buffer`; false when none waits.
  bool Receive(std::span<std::uint8_t> buffer, Datagram& out);
  // Tells a client its reply is there; a client without an address is not told.
  void Notify(const Datagram& to, std::uint32_t clientId);

 private:
  UniqueFd fd_;
  std::filesystem::path path_;
  ino_t inode_ = 0;
};

}  // namespace orv::hub
