#include "link/remoteserver.h"

// The program's side of the communication server: mapping the shared block, finding the server's
// socket, and posting a request and awaiting its reply.

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "common/catalogue.h"

namespace orv {

namespace {

using MonoClock = std::chrono::steady_clock;

// Between looks at the status byte when no word comes from the server.
constexpr auto kStatusLook = std::chrono::milliseconds(1);

bool FillAddress(const std::filesystem::path& path, sockaddr_un& addr) {
  addr = {};
  addr.sun_family = AF_UNIX;
  const std::string& s = path.native();
  if (s.empty() || s.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
  return true;
}

// Holds a lock of the block until the scope ends.
class Held {
 public:
  Held(SharedBlock& block, SharedBlock::Lock lock, SharedBlock::Deadline deadline)
      : block_(block), lock_(lock), held_(block.Acquire(lock, deadline)) {}
  ~Held() {
    if (held_) block_.Release(lock_);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  explicit operator bool() const { return held_; }

 private:
  SharedBlock& block_;
  SharedBlock::Lock lock_;
  bool held_;
};

}  // namespace

RemoteServer::InitResult RemoteServer::Init(std::uint32_t inputTimeoutMs) {
  Free();
  inputTimeout_ = inputTimeoutMs;
  socketPath_ = HubSocketPath(std::getenv("XDG_RUNTIME_DIR"), false).value_or("");
  switch (block_.Open(blockName_)) {
    case BlockOpen::Ok:
      break;
    case BlockOpen::CreateFailed:
      return InitResult::CreateFailed;
    case BlockOpen::ConnectFailed:
      return InitResult::ConnectFailed;
  }
  if (!ConnectToServer()) {
    Free();
    return InitResult::NotStarted;
  }
  active_ = true;
  return InitResult::Ok;
}

void RemoteServer::Free() {
  active_ = false;
  sock_.Reset();
  block_.Close();
}

bool RemoteServer::ConnectToServer() {
  sock_.Reset();
  sockaddr_un addr{};
  if (!FillAddress(socketPath_, addr)) return false;
  // Only a socket of this user is the server: anyone could put one in /tmp and read every
  // request, or answer them.
  struct stat st {};
  if (::lstat(socketPath_.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
    return false;
  UniqueFd fd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.Valid()) return false;
  // An address of our own (chosen by the system) so that the server can say when a reply is
  // ready; connected, so that only the server is heard.
  sockaddr_un self{};
  self.sun_family = AF_UNIX;
  if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&self), sizeof(sa_family_t)) != 0 ||
      ::connect(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    return false;
  sock_ = std::move(fd);
  return true;
}

RemoteServer::Post RemoteServer::PostRequest() {
  const std::string message =
      EncodeHubMessage(kMsgToServer, static_cast<std::uint32_t>(::getpid()), 0);
  for (int tries = 0; tries < 2; ++tries) {
    if (sock_.Valid() &&
        ::send(sock_.Get(), message.data(), message.size(), MSG_NOSIGNAL | MSG_DONTWAIT) >= 0)
      return Post::Sent;
    if (sock_.Valid() && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS))
      return Post::Busy;
    // The server we knew has gone; one started since is found again at its place.
    if (!ConnectToServer()) return Post::Gone;
  }
  return Post::Gone;
}

void RemoteServer::DropNotes() {
  char buf[64];
  while (sock_.Valid() && ::recv(sock_.Get(), buf, sizeof buf, MSG_DONTWAIT) >= 0) {
  }
}

ServerBridge::Result RemoteServer::Transact(std::span<const std::uint8_t, kRequestSize> request,
                                            std::span<std::uint8_t> reply,
                                            std::uint32_t replyWithinMs) {
  // A block cut short cannot carry the request; touching it would end the program.
  if (!active_ || !block_.Intact()) return {Outcome::PostFailed, 0};
  const auto within = std::chrono::milliseconds(replyWithinMs);
  // Another client's turn may last as long as ours; then ours begins.
  const Held turn(block_, SharedBlock::Lock::Turn, MonoClock::now() + within);
  if (!turn) return {block_.Intact() ? Outcome::TimedOut : Outcome::PostFailed, 0};
  const auto deadline = MonoClock::now() + within;

  std::uint8_t* bytes = block_.Bytes();
  {
    // A reply the server finishes late must not land in the middle of this request.
    const Held pen(block_, SharedBlock::Lock::Pen, deadline);
    if (!pen) return {Outcome::TimedOut, 0};
    if (!block_.Intact()) return {Outcome::PostFailed, 0};
    bytes[kBlockLength] = static_cast<std::uint8_t>(kRequestSize);
    std::copy(request.begin(), request.end(), bytes + kBlockData);
    block_.StoreStatus(0);
  }
  DropNotes();
  switch (PostRequest()) {
    case Post::Sent:
      break;
    case Post::Gone:
      return {Outcome::PostFailed, 0};
    case Post::Busy:
      return {Outcome::TimedOut, 0};
  }

  // The server says when the reply is there; one that does not is noticed by looking at the
  // status byte now and then. Either way the thread sleeps while it waits.
  for (;;) {
    if (!block_.Intact()) return {Outcome::PostFailed, 0};
    if (block_.LoadStatus() != 0) break;
    const auto now = MonoClock::now();
    if (now >= deadline) return {Outcome::TimedOut, 0};
    const auto wait = std::min<MonoClock::duration>(deadline - now, kStatusLook);
    pollfd p{sock_.Get(), POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
    DropNotes();
  }
  const std::uint32_t count = bytes[kBlockLength];
  const std::size_t n = std::min<std::size_t>(count, reply.size());
  std::copy(bytes + kBlockData, bytes + kBlockData + n, reply.begin());
  return {Outcome::Replied, count};
}

void InitRemoteServer(RemoteServer& bridge, std::uint32_t inputTimeoutMs, MessageBoxes& boxes,
                      const std::function<void(bool)>& menuKeysOnOff) {
  const auto show = [&boxes](MsgKey body) {
    boxes.Show(Msg(body), Msg(msgErrGeneric), MsgStyle::ErrorSystemModal);
  };
  switch (bridge.Init(inputTimeoutMs)) {
    case RemoteServer::InitResult::Ok:
      menuKeysOnOff(true);
      return;
    case RemoteServer::InitResult::CreateFailed:
      show(msgErrSharedCreate);
      return;
    case RemoteServer::InitResult::ConnectFailed:
      show(msgErrSharedConnect);
      return;
    case RemoteServer::InitResult::NotStarted:
      show(msgErrServerNotStarted);
      menuKeysOnOff(false);
      return;
  }
}

}  // namespace orv
