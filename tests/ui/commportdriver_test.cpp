#include "ui/commportdriver_qt.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace orv {
namespace {

using Bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

// The ECU's end of a line: the master of a pseudo-terminal pair. The driver opens the slave.
class PtyEnd {
 public:
  PtyEnd() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const char* name = ::ptsname(master_);
    if (name == nullptr) return;
    slave_ = name;
    termios tio{};
    ::tcgetattr(master_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(master_, TCSANOW, &tio);
  }
  ~PtyEnd() { Close(); }
  PtyEnd(const PtyEnd&) = delete;
  PtyEnd& operator=(const PtyEnd&) = delete;

  bool ok() const { return master_ >= 0 && !slave_.empty(); }
  const std::filesystem::path& slave() const { return slave_; }

  void Write(const Bytes& bytes) const {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the driver sent, collected until `want` bytes are in or `waitMs` pass without a byte.
  Bytes Read(std::size_t want, int waitMs = 1000) const {
    Bytes got;
    std::array<std::uint8_t, 256> buf{};
    while (got.size() < want) {
      pollfd pfd{master_, POLLIN, 0};
      if (::poll(&pfd, 1, waitMs) <= 0) break;
      const ssize_t r = ::read(master_, buf.data(), buf.size());
      if (r <= 0) break;
      got.insert(got.end(), buf.begin(), buf.begin() + r);
    }
    return got;
  }
  // Writes what the line takes at once; the number of bytes taken.
  std::size_t WriteSome(const Bytes& bytes) const {
    const int flags = ::fcntl(master_, F_GETFL);
    ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    const ssize_t w = ::write(master_, bytes.data(), bytes.size());
    ::fcntl(master_, F_SETFL, flags);
    return w > 0 ? static_cast<std::size_t>(w) : 0;
  }
  void Close() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::filesystem::path slave_;
};

Bytes Sequence(std::size_t n, std::uint8_t first = 1) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i)
    b[i] = static_cast<std::uint8_t>(first + i);
  return b;
}

long long MsSince(SteadyClock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(SteadyClock::now() - start).count();
}

// Long enough for anything a test waits for on a loaded machine or under a sanitizer.
constexpr int kPatienceMs = 10000;

// Runs the event loop until the driver's polling timer has fired `ticks` more times.
bool WaitForPolls(TCommPortDriver& driver, int ticks) {
  auto* timer = driver.findChild<QTimer*>("pollTimer");
  if (timer == nullptr) return false;
  QSignalSpy fired(timer, &QTimer::timeout);
  return QTest::qWaitFor([&] { return fired.count() >= ticks; }, kPatienceMs);
}

// Another look at the terminal the driver reads: opened before the driver takes the device,
// it tells how many bytes wait on the line that the driver has not taken yet.
class LineWatch {
 public:
  explicit LineWatch(const std::filesystem::path& device)
      : fd_(::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {}
  ~LineWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  LineWatch(const LineWatch&) = delete;
  LineWatch& operator=(const LineWatch&) = delete;

  bool ok() const { return fd_ >= 0; }
  // True once the driver has taken every byte sent to it, false when that does not happen.
  bool WaitUntilTaken() const {
    const auto limit = SteadyClock::now() + milliseconds(kPatienceMs);
    while (SteadyClock::now() < limit) {
      int waiting = 0;
      if (::ioctl(fd_, FIONREAD, &waiting) != 0) return false;
      if (waiting == 0) return true;
      std::this_thread::sleep_for(milliseconds(1));
    }
    return false;
  }

 private:
  int fd_;
};

// Port 1 is the pseudo-terminal, port 2 a link to it (another name for the same device), port 3
// a device that does not exist; any other port has no device at all.
class CommPortDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.ok()) << "no pseudo-terminal available";
    std::filesystem::create_symlink(pty.slave(), dir.path() / "com2");
  }

  std::unique_ptr<TCommPortDriver> MakeDriver(int port = 1) {
    auto driver = std::make_unique<TCommPortDriver>([this](int n) -> std::filesystem::path {
      switch (n) {
        case 1:
          return pty.slave();
        case 2:
          return dir.path() / "com2";
        case 3:
          return dir.path() / "missing";
        default:
          return {};
      }
    });
    // As the program configures its port.
    driver->SetBaudRateValue(38400);
    driver->SetOutBufSize(128);
    driver->SetPollingDelay(5);
    driver->SetInputTimeout(100);
    driver->SetOutputTimeout(50);
    driver->SetPortAdr(port);
    return driver;
  }

  std::unique_ptr<TCommPortDriver> Connected(int pauses = 1) {
    auto driver = MakeDriver();
    for (int i = 0; i < pauses; ++i)
      driver->PausePolling();
    EXPECT_TRUE(driver->Connect());
    return driver;
  }

  test::TempDir dir;
  PtyEnd pty;
};

TEST_F(CommPortDriverTest, PortWithoutDeviceDoesNotConnect) {
  for (int port : {3, 0, 7}) {
    auto driver = MakeDriver(port);
    EXPECT_FALSE(driver->Connect()) << port;
    EXPECT_FALSE(driver->Connected()) << port;
    EXPECT_FALSE(driver->Disconnect()) << port;
    const Bytes request = Sequence(6);
    EXPECT_EQ(driver->SendData(request.data(), 6), 0u) << port;
    std::uint8_t reply[8];
    EXPECT_EQ(driver->ReadData(reply, sizeof reply), 0u) << port;
    EXPECT_EQ(driver->LastConnectError().why, ConnectFailure::Missing) << port;
    if (port == 3) {
      EXPECT_EQ(driver->LastConnectError().device, (dir.path() / "missing").string());
    }
  }
}

TEST_F(CommPortDriverTest, HeldDeviceIsRefusedToASecondDriver) {
  // The same device under its own name and through the user's link.
  for (int secondPort : {1, 2}) {
    auto first = Connected();
    auto second = MakeDriver(secondPort);
    EXPECT_FALSE(second->Connect()) << secondPort;
    EXPECT_FALSE(second->Connected());
    EXPECT_EQ(second->LastConnectError().why, ConnectFailure::Busy) << secondPort;
    EXPECT_EQ(first->LastConnectError().why, ConnectFailure::None);
    EXPECT_TRUE(first->Disconnect());
    EXPECT_TRUE(second->Connect()) << "free again once the first lets go";
  }
}

TEST_F(CommPortDriverTest, DeviceLockedByAnotherProgramIsRefused) {
  const int fd = ::open(pty.slave().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  auto driver = MakeDriver();
  EXPECT_FALSE(driver->Connect());
  EXPECT_EQ(driver->LastConnectError().why, ConnectFailure::Busy);
  ::close(fd);
  EXPECT_TRUE(driver->Connect());
}

// A device this user may not open is told apart from one that is missing or busy, and the
// device's group is named. The superuser may open anything, so then the driver runs in a
// child process that has given up the superuser's rights.
TEST_F(CommPortDriverTest, DeviceRefusedToThisUserIsAPermissionFailureWithItsGroup) {
  ASSERT_EQ(::chmod(pty.slave().c_str(), 0), 0);
  struct stat st {};
  ASSERT_EQ(::stat(pty.slave().c_str(), &st), 0);
  const group* owner = ::getgrgid(st.st_gid);
  const std::string expectedGroup = owner ? owner->gr_name : std::to_string(st.st_gid);

  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    std::string report = "skip";
    const uid_t nobody = 65534;
    if (::geteuid() != 0 ||
        (::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 && ::setuid(nobody) == 0)) {
      TCommPortDriver driver([&](int) { return pty.slave(); });
      driver.SetPortAdr(1);
      const bool opened = driver.Connect();
      const ConnectError& e = driver.LastConnectError();
      report = std::to_string(opened) + " " + std::to_string(static_cast<int>(e.why)) + " " +
               e.device + " " + e.group;
    }
    [[maybe_unused]] const auto w = ::write(pipeFds[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string report;
  char buf[512];
  for (ssize_t r; (r = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
    report.append(buf, static_cast<std::size_t>(r));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (report == "skip") GTEST_SKIP() << "could not give up the superuser's rights";
  EXPECT_EQ(report, "0 " + std::to_string(static_cast<int>(ConnectFailure::Permission)) + " " +
                        std::filesystem::canonical(pty.slave()).string() + " " + expectedGroup);
}

TEST(OpenFailure, TheToolkitsErrorAndTheAccessRights) {
  struct Case {
    QSerialPort::SerialPortError error;
    bool accessDenied;
    ConnectFailure why;
  };
  using F = ConnectFailure;
  const Case cases[] = {
      {QSerialPort::PermissionError, true, F::Permission},
      {QSerialPort::PermissionError, false, F::Busy},  // locked or in use: not a rights problem
      {QSerialPort::DeviceNotFoundError, false, F::Missing},
      {QSerialPort::ResourceError, false, F::Missing},  // a ttyS node without hardware (EIO)
      {QSerialPort::OpenError, false, F::Busy},
      {QSerialPort::UnsupportedOperationError, false, F::Refused},
      {QSerialPort::NoError, false, F::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OpenFailure(c.error, c.accessDenied), c.why) << c.error;
}

TEST_F(CommPortDriverTest, SecondConnectKeepsTheOpenPort) {
  auto driver = Connected();
  pty.Write({0x42});
  ASSERT_TRUE(QTest::qWaitFor([&] { return driver->InputQueued() == 1; }, kPatienceMs));
  // Reopening would purge the queue and lose the byte.
  EXPECT_TRUE(driver->Connect());
  driver->SetPortAdr(3);
  EXPECT_EQ(driver->Port(), 1);
  std::uint8_t b = 0;
  EXPECT_EQ(driver->ReadData(&b, 1), 1u);
  EXPECT_EQ(b, 0x42);
}

TEST_F(CommPortDriverTest, LineIsSetTo38400Baud8N1WithoutHandshake) {
  auto driver = Connected();
  // A second look at the device's settings; only the superuser gets past the exclusive open.
  const int fd = ::open(pty.slave().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) GTEST_SKIP() << "the device cannot be inspected while the driver holds it";
  termios tio{};
  ASSERT_EQ(::tcgetattr(fd, &tio), 0);
  EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B38400));
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), 0u);
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);

  driver->SetBaudRateValue(9600);  // applied at once while connected
  ASSERT_EQ(::tcgetattr(fd, &tio), 0);
  EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B9600));
  ::close(fd);
}

TEST_F(CommPortDriverTest, SentBytesReachTheOtherEnd) {
  auto driver = Connected();
  for (std::uint16_t timeout : {50, 0}) {
    driver->SetOutputTimeout(timeout);
    const Bytes request = {0x09, 0x83, 0x00, 0x00, 0x00, 0x8C};
    EXPECT_EQ(driver->SendData(request.data(), 6), 6u) << timeout;
    EXPECT_EQ(pty.Read(6), request) << timeout;
  }
  // More than the output queue holds at once goes out in pieces.
  const Bytes block = Sequence(1000);
  EXPECT_EQ(driver->SendData(block.data(), 1000), 1000u);
  EXPECT_EQ(pty.Read(1000), block);
}

TEST_F(CommPortDriverTest, StalledWriteStopsAfterTheOutputTimeout) {
  // The other end reads nothing, so the line fills up and stops taking bytes.
  auto driver = Connected();
  for (std::uint16_t timeout : {50, 0}) {
    driver->SetOutputTimeout(timeout);
    const Bytes block(1 << 20, 0x55);
    const auto start = SteadyClock::now();
    const std::uint32_t sent = driver->SendData(block.data(), 1 << 20);
    EXPECT_LT(sent, block.size()) << timeout;
    EXPECT_LT(MsSince(start), kPatienceMs) << timeout;  // it gives up rather than hang
  }
}

TEST_F(CommPortDriverTest, ShortReplyEndsOneInputTimeoutAfterTheLastByte) {
  auto driver = Connected();
  pty.Write({1, 2, 3});
  std::array<std::uint8_t, 7> dest{};
  const auto start = SteadyClock::now();
  EXPECT_EQ(driver->ReadData(dest.data(), 7), 3u);
  const auto took = MsSince(start);
  EXPECT_GE(took, 95);  // the input time-out is 100 ms
  EXPECT_LT(took, kPatienceMs);
  EXPECT_EQ(dest, (std::array<std::uint8_t, 7>{1, 2, 3, 0, 0, 0, 0}));
}

// The time-outs are a minute, so a read that waited for one instead of returning at the last
// byte is told apart from any slowness of the machine.
TEST_F(CommPortDriverTest, FullReplyReturnsWithoutWaitingForTheTimeout) {
  const LineWatch line(pty.slave());
  ASSERT_TRUE(line.ok());
  auto driver = Connected();
  constexpr std::uint32_t kMinuteMs = 60000;
  driver->SetInputTimeout(kMinuteMs);
  const Bytes reply = Sequence(46);
  struct Case {
    const char* what;
    std::vector<std::size_t> pieces;  // sizes, each sent once the driver took the one before
  };
  const Case cases[] = {{"at once", {46}}, {"in pieces", {6, 2, 30, 8}}};
  for (const auto& c : cases) {
    std::thread ecu([&] {
      std::size_t at = 0;
      for (std::size_t size : c.pieces) {
        if (at > 0 && !line.WaitUntilTaken()) return;
        pty.Write(Bytes(reply.begin() + at, reply.begin() + at + size));
        at += size;
      }
    });
    Bytes dest(46);
    const auto start = SteadyClock::now();
    const std::uint32_t got = driver->ReadReply(dest.data(), 46, kMinuteMs);
    const auto took = MsSince(start);
    ecu.join();
    EXPECT_EQ(got, 46u) << c.what;
    EXPECT_EQ(dest, reply) << c.what;
    EXPECT_LT(took, kMinuteMs / 2) << c.what;
  }
}

TEST_F(CommPortDriverTest, BytesBeyondTheAskedCountStayQueued) {
  auto driver = Connected();
  pty.Write(Sequence(10));
  std::array<std::uint8_t, 8> dest{};
  dest.fill(0xEE);
  EXPECT_EQ(driver->ReadData(dest.data(), 4), 4u);
  EXPECT_EQ(dest, (std::array<std::uint8_t, 8>{1, 2, 3, 4, 0xEE, 0xEE, 0xEE, 0xEE}));
  EXPECT_EQ(driver->ReadData(dest.data(), 6), 6u);
  EXPECT_EQ(dest, (std::array<std::uint8_t, 8>{5, 6, 7, 8, 9, 10, 0xEE, 0xEE}));
}

TEST_F(CommPortDriverTest, InputQueueStaysWithinInBufSizeAndKeepsTheOrder) {
  auto driver = MakeDriver();
  driver->SetInBufSize(1024);
  driver->PausePolling();  // as on a port chosen by hand: nothing drops the bytes
  ASSERT_TRUE(driver->Connect());
  // A device that keeps sending, far beyond the queue, until the driver has filled its queue;
  // a driver that took more than it may would show it at that moment.
  std::size_t sent = 0;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        sent += pty.WriteSome(Sequence(1000));
        return driver->InputQueued() >= 1024;
      },
      kPatienceMs));
  EXPECT_EQ(driver->InputQueued(), 1024u) << sent << " bytes sent";
  std::array<std::uint8_t, 4> dest{};
  ASSERT_EQ(driver->ReadData(dest.data(), 4), 4u);
  EXPECT_EQ(dest, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
}

TEST_F(CommPortDriverTest, PollingDropsStrayBytesOnlyWhenNotPaused) {
  struct Case {
    int pauses;
    std::uint32_t kept;
  };
  for (const Case c : {Case{1, 5}, Case{0, 0}, Case{2, 5}}) {
    auto driver = Connected(c.pauses);
    pty.Write(Sequence(5));
    ASSERT_TRUE(WaitForPolls(*driver, 12)) << c.pauses;  // the polling had a dozen turns
    std::array<std::uint8_t, 5> dest{};
    EXPECT_EQ(driver->ReadData(dest.data(), 5), c.kept) << c.pauses;
    EXPECT_EQ(driver->PauseCount(), c.pauses) << "a read leaves the counter as it was";
  }
}

TEST_F(CommPortDriverTest, OtherEndClosingEndsReadsAndTheConnection) {
  auto driver = Connected();
  pty.Write({1, 2, 3});
  std::array<std::uint8_t, 7> dest{};
  ASSERT_EQ(driver->ReadData(dest.data(), 2), 2u);
  pty.Close();
  // The third byte was fetched with the first two; nothing else comes.
  const auto start = SteadyClock::now();
  EXPECT_EQ(driver->ReadData(dest.data(), 7), 1u);
  EXPECT_EQ(dest[0], 3);
  EXPECT_LT(MsSince(start), kPatienceMs);
  EXPECT_FALSE(driver->Connected());
  const Bytes request = Sequence(6);
  EXPECT_EQ(driver->SendData(request.data(), 6), 0u);
  EXPECT_FALSE(driver->Disconnect());
  EXPECT_FALSE(driver->Connect()) << "the device is gone";
}

TEST_F(CommPortDriverTest, OtherEndClosingDuringAReadEndsItEarly) {
  auto driver = Connected();
  // The ECU takes the request and then vanishes instead of answering.
  const Bytes request = Sequence(6);
  std::thread ecu([&] {
    pty.Read(request.size(), kPatienceMs);
    pty.Close();
  });
  // The close may come while the request is still going out; either way the read ends early.
  driver->SendData(request.data(), 6);
  constexpr std::uint32_t kMinuteMs = 60000;
  std::array<std::uint8_t, 7> dest{};
  const auto start = SteadyClock::now();
  EXPECT_EQ(driver->ReadReply(dest.data(), 7, kMinuteMs), 0u);
  const auto took = MsSince(start);
  ecu.join();
  EXPECT_LT(took, kMinuteMs / 2) << "ended by the close, not by the time-out";
  EXPECT_FALSE(driver->Connected());
}

TEST_F(CommPortDriverTest, OtherEndClosingWhileIdleIsNoticedByThePolling) {
  for (int pauses : {0, 1}) {
    PtyEnd line;
    ASSERT_TRUE(line.ok());
    TCommPortDriver driver([&](int) { return line.slave(); });
    driver.SetPollingDelay(5);
    for (int i = 0; i < pauses; ++i)
      driver.PausePolling();
    ASSERT_TRUE(driver.Connect());
    line.Close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !driver.Connected(); }, kPatienceMs)) << pauses;
  }
}

TEST_F(CommPortDriverTest, DisconnectClosesOnlyAnOpenPort) {
  auto driver = Connected();
  EXPECT_TRUE(driver->Disconnect());
  EXPECT_FALSE(driver->Connected());
  EXPECT_FALSE(driver->Disconnect());
  const auto* timer = driver->findChild<QTimer*>("pollTimer");
  ASSERT_NE(timer, nullptr);
  EXPECT_FALSE(timer->isActive()) << "no polling on a closed port";
  EXPECT_TRUE(driver->Connect());
  EXPECT_TRUE(timer->isActive());
}

}  // namespace
}  // namespace orv
