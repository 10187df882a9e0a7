#include "ptyline.h"

// The pseudo-terminal that stands in for the ECU's serial line: opened, set raw, reset and closed.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace orv::sim {

PtyLine::~PtyLine() {
  Close();
}

std::string PtyLine::Open() {
  Close();
  UniqueFd fd(posix_openpt(O_RDWR | O_NOCTTY));
  if (!fd.Valid()) return std::string("posix_openpt: ") + std::strerror(errno);
  if (grantpt(fd.Get()) != 0 || unlockpt(fd.Get()) != 0)
    return std::string("grantpt/unlockpt: ") + std::strerror(errno);
  char name[256] = {};
  if (ptsname_r(fd.Get(), name, sizeof name) != 0)
    return std::string("ptsname: ") + std::strerror(errno);
  const int flags = fcntl(fd.Get(), F_GETFL);
  if (flags < 0 || fcntl(fd.Get(), F_SETFL, flags | O_NONBLOCK) != 0)
    return std::string("fcntl: ") + std::strerror(errno);
  fd_ = std::move(fd);
  device_ = name;
  // Line settings made through the master apply to the slave and stay until an opener changes
  // them, so a plain open of the device already gets a raw line.
  SetRaw(fd_.Get());
  return {};
}

void PtyLine::Close() {
  fd_.Reset();
}

void PtyLine::SetRaw(int fd) const {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return;
  cfmakeraw(&t);
  cfsetispeed(&t, B38400);
  cfsetospeed(&t, B38400);
  t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CSIZE);
  t.c_cflag |= CS8 | CLOCAL | CREAD;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &t);
}

void PtyLine::Reset() {
  if (!fd_.Valid()) return;
  // Replies the last opener did not read sit in the slave's input queue, where the next opener
  // would find them; only the slave side can drop them. Requests on their way to us are kept:
  // the next opener may already be back and have written one. An opener that holds the device
  // exclusively keeps the old bytes; the program's driver purges its queues when it connects.
  const bool nobodyThere = PeerGone();
  const UniqueFd slave(::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
  if (!slave.Valid()) return;
  tcflush(slave.Get(), TCIFLUSH);
  // Back to a raw line for an opener that does not set the line up itself, unless someone has
  // already opened it and set it up their way.
  if (nobodyThere) SetRaw(slave.Get());
}

bool PtyLine::PeerGone() const {
  if (!fd_.Valid()) return true;
  pollfd p{fd_.Get(), 0, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) != 0;
}

}  // namespace orv::sim
