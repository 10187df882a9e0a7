#include "orvhub/hubsocket.h"

// The hub's datagram socket: opened for the user alone, taken over from a dead hub, receiving
// requests and notifying clients.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "link/sharedblock.h"

namespace orv::hub {

namespace {

bool FillAddress(const std::filesystem::path& path, sockaddr_un& addr) {
  addr = {};
  addr.sun_family = AF_UNIX;
  const std::string& s = path.native();
  if (s.empty() || s.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
  return true;
}

// True when a process listens on the socket at `addr`.
bool Listening(const sockaddr_un& addr) {
  const UniqueFd probe(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  return probe.Valid() &&
         ::connect(probe.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
}

}  // namespace

std::string HubSocket::Open(const std::filesystem::path& path) {
  Close();
  sockaddr_un addr{};
  if (!FillAddress(path, addr)) return "the socket path is too long: " + path.string();
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (st.st_uid != ::geteuid()) return path.string() + " belongs to another user";
    if (!S_ISSOCK(st.st_mode)) return path.string() + " is there and is not a socket";
    if (Listening(addr)) return "another hub is serving on " + path.string();
    // Left behind by a hub that did not end cleanly.
    ::unlink(path.c_str());
  }
  UniqueFd fd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.Valid()) return std::string("socket: ") + std::strerror(errno);
  // For the user alone from the moment it exists.
  const mode_t old = ::umask(0177);
  const int bound = ::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  const int bindErrno = errno;
  ::umask(old);
  if (bound != 0) return "cannot listen on " + path.string() + ": " + std::strerror(bindErrno);
  ::lstat(path.c_str(), &st);
  fd_ = std::move(fd);
  path_ = path;
  inode_ = st.st_ino;
  return {};
}

void HubSocket::Close() {
  if (!fd_.Valid()) return;
  fd_.Reset();
  // Only our own file: a hub started after us may have taken the place.
  struct stat st {};
  if (::lstat(path_.c_str(), &st) == 0 && st.st_ino == inode_) ::unlink(path_.c_str());
  path_.clear();
}

bool HubSocket::Receive(std::span<std::uint8_t> buffer, Datagram& out) {
  out = {};
  out.fromLength = sizeof out.from;
  const ssize_t n = ::recvfrom(fd_.Get(), buffer.data(), buffer.size(), MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&out.from), &out.fromLength);
  if (n < 0) return false;
  out.size = static_cast<std::size_t>(n);
  return true;
}

void HubSocket::Notify(const Datagram& to, std::uint32_t clientId) {
  if (to.fromLength <= sizeof(sa_family_t)) return;
  const std::string note = EncodeHubMessage(kMsgFromServer, clientId, 0);
  ::sendto(fd_.Get(), note.data(), note.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
           reinterpret_cast<const sockaddr*>(&to.from), to.fromLength);
}

}  // namespace orv::hub
