#include "ui/commportdriver_qt.h"

// The real serial port on QSerialPort: opening it, the reasons it failed, and writing and reading
// with time-outs.

#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <system_error>
#include <utility>

namespace orv {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, rounded up so that a wait never ends just short of it.
int MsUntil(SteadyClock::time_point deadline) {
  const auto left = deadline - SteadyClock::now();
  if (left <= SteadyClock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::min<decltype(ms)>(ms, INT_MAX));
}

// A read holds the polling off so that the timer never takes bytes meant for the reader.
class PollingPause {
 public:
  explicit PollingPause(PortDriver& driver) : driver_(driver) { driver_.PausePolling(); }
  ~PollingPause() { driver_.ContinuePolling(); }
  PollingPause(const PollingPause&) = delete;
  PollingPause& operator=(const PollingPause&) = delete;

 private:
  PortDriver& driver_;
};

}  // namespace

ConnectFailure OpenFailure(QSerialPort::SerialPortError error, bool accessDenied) {
  switch (error) {
    case QSerialPort::NoError:
      return ConnectFailure::None;
    case QSerialPort::PermissionError:
      // The toolkit says "permission" for a device this user may not open, but also for one
      // that is busy or locked by another program; only the file's access rights tell which.
      return accessDenied ? ConnectFailure::Permission : ConnectFailure::Busy;
    case QSerialPort::OpenError:
      return ConnectFailure::Busy;
    case QSerialPort::UnsupportedOperationError:
      return ConnectFailure::Refused;
    default:
      // No such device, or a node without hardware behind it (EIO).
      return ConnectFailure::Missing;
  }
}

std::string DeviceGroupName(const std::filesystem::path& device) {
  struct stat st {};
  if (::stat(device.c_str(), &st) != 0) return {};
  std::vector<char> buffer(16384);
  group entry{};
  group* found = nullptr;
  if (::getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->gr_name != nullptr)
    return found->gr_name;
  return std::to_string(st.st_gid);
}

TCommPortDriver::TCommPortDriver(DeviceResolver resolver, QObject* parent)
    : QObject(parent), resolver_(std::move(resolver)), pollTimer_(this) {
  // A named child, so that a test can tell when the polling has had its turn.
  pollTimer_.setObjectName("pollTimer");
  connect(&pollTimer_, &QTimer::timeout, this, &TCommPortDriver::OnPollTimer);
}

TCommPortDriver::~TCommPortDriver() {
  Close();
}

bool TCommPortDriver::Connected() const {
  return port_.isOpen();
}

bool TCommPortDriver::Connect() {
  if (Connected()) return true;
  return Open(resolver_ ? resolver_(Port()) : std::filesystem::path{});
}

bool TCommPortDriver::Reopen() {
  Close();
  // Never opened, or another port chosen since: the port number is all there is to go by.
  if (openedName_.empty() || openedPort_ != Port()) return Connect();
  return Open(openedName_);
}

bool TCommPortDriver::Open(const std::filesystem::path& named) {
  if (named.empty()) return Fail(ConnectFailure::Missing, {});
  // Other programs lock a serial device under the name of its device file, so a link (the
  // user's ports/comN) is followed to that file first; a missing device ends here.
  std::error_code ec;
  const std::filesystem::path device = std::filesystem::canonical(named, ec);
  if (ec) return Fail(ConnectFailure::Missing, named);

  // The open itself sets these; ApplyLineSettings below checks that the device took them.
  port_.setPortName(QFile::decodeName(device.c_str()));
  port_.setDataBits(QSerialPort::Data8);
  port_.setParity(QSerialPort::NoParity);
  port_.setStopBits(QSerialPort::OneStop);
  port_.setFlowControl(QSerialPort::NoFlowControl);
  // The input queue is InBufSize long: a device that keeps sending while the polling is paused
  // must not grow it without end.
  port_.setReadBufferSize(static_cast<qint64>(InBufSize()));
  // QSerialPort takes the UUCP lock file (LCK..name) and sets TIOCEXCL. The lock file only
  // stops programs that look for the same name, and TIOCEXCL does not stop the superuser.
  if (!port_.open(QIODevice::ReadWrite)) {
    const bool denied = ::access(device.c_str(), R_OK | W_OK) != 0 && errno == EACCES;
    const ConnectFailure why = OpenFailure(port_.error(), denied);
    port_.clearError();
    return Fail(why, device);
  }
  // So the device file itself is locked as well: every instance of this program (and any
  // other program that locks serial devices this way) then finds it taken, whoever runs it.
  if (::flock(port_.handle(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    Close();
    return Fail(ConnectFailure::Busy, device);
  }
  if (!ApplyLineSettings() || !port_.clear(QSerialPort::AllDirections)) {
    Close();
    return Fail(ConnectFailure::Refused, device);
  }
  // DTR and RTS stay raised while the port is open. Devices without modem lines (a
  // pseudo-terminal) refuse to set them, which does not matter there.
  port_.setDataTerminalReady(true);
  port_.setRequestToSend(true);
  port_.clearError();

  devicePath_ = device;
  openedName_ = named;
  openedPort_ = Port();
  scratch_.assign(InBufSize(), 0);
  pollTimer_.start(PollingDelay());
  SetConnectError({ConnectFailure::None, device.string(), {}});
  return true;
}

bool TCommPortDriver::Fail(ConnectFailure why, const std::filesystem::path& device) {
  ConnectError error{why, device.string(), {}};
  if (why == ConnectFailure::Permission) error.group = DeviceGroupName(device);
  SetConnectError(std::move(error));
  return false;
}

bool TCommPortDriver::Disconnect() {
  if (!Connected()) return false;
  Close();
  return true;
}

void TCommPortDriver::Close() {
  pollTimer_.stop();
  // Closing the descriptor also releases the device lock and the lock file.
  if (port_.isOpen()) port_.close();
  port_.clearError();
  devicePath_.clear();
}

bool TCommPortDriver::ApplyLineSettings() {
  const std::uint32_t bps = BaudRateValue();
  if (bps == 0 || bps > static_cast<std::uint32_t>(INT_MAX)) return false;
  return port_.setBaudRate(static_cast<qint32>(bps)) && port_.setDataBits(QSerialPort::Data8) &&
         port_.setParity(QSerialPort::NoParity) && port_.setStopBits(QSerialPort::OneStop) &&
         port_.setFlowControl(QSerialPort::NoFlowControl);
}

void TCommPortDriver::LineSettingsChanged() {
  if (Connected()) ApplyLineSettings();
}

void TCommPortDriver::PollingDelayChanged() {
  if (pollTimer_.isActive()) pollTimer_.start(PollingDelay());
}

bool TCommPortDriver::DropIfGone() {
  if (!port_.isOpen()) return true;
  // A hung-up terminal reports POLLHUP whatever is asked; a serial line opened with CLOCAL
  // (as QSerialPort does) never hangs up while its device is there.
  pollfd pfd{port_.handle(), 0, 0};
  if (::poll(&pfd, 1, 0) <= 0 || (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) return false;
  Close();
  return true;
}

void TCommPortDriver::OnPollTimer() {
  if (DropIfGone() || !PollingActive()) return;
  // Bytes nobody waits for: a late reply or line noise between exchanges. Dropping them keeps
  // the next reply from being read behind stale bytes.
  const auto limit = static_cast<qint64>(scratch_.size());
  if (port_.bytesAvailable() < limit) port_.waitForReadyRead(0);
  const qint64 n = std::min(port_.bytesAvailable(), limit);
  if (n > 0) port_.read(scratch_.data(), n);
}

void TCommPortDriver::DiscardInput() {
  if (DropIfGone()) return;
  port_.waitForReadyRead(0);
  port_.clear(QSerialPort::Input);
  port_.readAll();
}

std::uint32_t TCommPortDriver::SendData(const std::uint8_t* data, std::uint32_t n) {
  if (!Connected() || data == nullptr || n == 0) return 0;
  const auto stall = std::chrono::milliseconds(OutputTimeout());
  const auto queueLimit = static_cast<qint64>(OutBufSize());
  auto lastProgress = SteadyClock::now();
  std::uint32_t accepted = 0;
  for (;;) {
    // Hand over as much as the output queue has room for.
    const qint64 queued = port_.bytesToWrite();
    if (accepted < n && queued < queueLimit) {
      const qint64 chunk = std::min<qint64>(n - accepted, queueLimit - queued);
      const qint64 w = port_.write(reinterpret_cast<const char*>(data + accepted), chunk);
      if (w > 0) {
        accepted += static_cast<std::uint32_t>(w);
        lastProgress = SteadyClock::now();
      }
    }
    const qint64 before = port_.bytesToWrite();
    if (accepted == n && before == 0) break;
    // Push the queue to the device; a wait of 0 only takes what the device accepts at once.
    port_.waitForBytesWritten(MsUntil(lastProgress + stall));
    if (DropIfGone()) return 0;
    if (port_.bytesToWrite() < before) {
      lastProgress = SteadyClock::now();
    } else if (SteadyClock::now() - lastProgress > stall) {
      // Stalled: what is queued goes out when the line moves again; the caller learns how
      // much was taken.
      break;
    }
  }
  return accepted;
}

std::uint32_t TCommPortDriver::ReadReply(std::uint8_t* dest, std::uint32_t n,
                                         std::uint32_t firstByteMs) {
  if (!Connected() || dest == nullptr || n == 0) return 0;
  PollingPause pause(*this);
  auto deadline = SteadyClock::now() + std::chrono::milliseconds(firstByteMs);
  std::uint32_t got = 0;
  while (got < n) {
    // Bytes already fetched from the device come first; only what fits is taken, the rest
    // stays queued for the next read.
    const qint64 buffered = port_.bytesAvailable();
    if (buffered > 0) {
      const qint64 r =
          port_.read(reinterpret_cast<char*>(dest + got), std::min<qint64>(n - got, buffered));
      if (r > 0) {
        got += static_cast<std::uint32_t>(r);
        deadline = SteadyClock::now() + std::chrono::milliseconds(InputTimeout());
        continue;
      }
    }
    // Once the time is up the device is still asked once without waiting, so that bytes
    // already there are never left behind.
    const bool late = SteadyClock::now() >= deadline;
    if (port_.waitForReadyRead(late ? 0 : MsUntil(deadline))) continue;
    if (DropIfGone() || late) break;
  }
  return got;
}

}  // namespace orv
