#include "ptyline.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orv::sim {

PtyLine::~PtyLine() {
  Close();
}

std::string PtyLine::Open() {
  Close();
  const int fd = posix_openpt(O_RDWR | O_NOCTTY);
  if (fd < 0) return std::string("posix_openpt: ") + std::strerror(errno);
  if (grantpt(fd) != 0 || unlockpt(fd) != 0) {
    const std::string err = std::string("grantpt/unlockpt: ") + std::strerror(errno);
    ::close(fd);
    return err;
  }
  char name[256] = {};
  if (ptsname_r(fd, name, sizeof name) != 0) {
    const std::string err = std::string("ptsname: ") + std::strerror(errno);
    ::close(fd);
    return err;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
    const std::string err = std::string("fcntl: ") + std::strerror(errno);
    ::close(fd);
    return err;
  }
  fd_ = fd;
  device_ = name;
  // Line settings made through the master apply to the slave and stay until an opener changes
  // them, so a plain open of the device already gets a raw line.
  SetRaw(fd_);
  return {};
}

void PtyLine::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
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
  if (fd_ < 0) return;
  // Replies the last opener did not read sit in the slave's input queue, where the next opener
  // would find them; only the slave side can drop them. Requests on their way to us are kept:
  // the next opener may already be back and have written one. An opener that holds the device
  // exclusively keeps the old bytes; the program's driver purges its queues when it connects.
  const bool nobodyThere = PeerGone();
  const int slave = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (slave < 0) return;
  tcflush(slave, TCIFLUSH);
  // Back to a raw line for an opener that does not set the line up itself, unless someone has
  // already opened it and set it up their way.
  if (nobodyThere) SetRaw(slave);
  ::close(slave);
}

bool PtyLine::PeerGone() const {
  if (fd_ < 0) return true;
  pollfd p{fd_, 0, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) != 0;
}

}  // namespace orv::sim
