// The built ecu-sim program on its pseudo-terminal, driven the way the serial port driver
// drives a real line.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sim_process.h"
#include "temp_dir.h"

#ifndef ECU_SIM_PATH
#error "ECU_SIM_PATH must name the built ecu-sim program"
#endif

extern char** environ;

namespace orv::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr auto kGenerous = std::chrono::seconds(5);
const Bytes kIdentify = {0x09, 0x80, 0x00, 0x00, 0x00, 0x89};

using test::MsLeft;
using test::SimProcess;

int OpenRaw(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) return -1;
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  cfsetispeed(&t, B38400);
  cfsetospeed(&t, B38400);
  tcsetattr(fd, TCSANOW, &t);
  return fd;
}

// Sends one request and collects up to `want` bytes, or what came within the wait.
Bytes Exchange(int fd, const Bytes& request, std::size_t want,
               std::chrono::milliseconds wait = kGenerous) {
  if (write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size())) return {};
  Bytes got;
  const auto deadline = Clock::now() + wait;
  while (got.size() < want) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, MsLeft(deadline)) <= 0 || (p.revents & POLLIN) == 0) break;
    std::uint8_t buf[64];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.insert(got.end(), buf, buf + n);
  }
  return got;
}

TEST(EcuSimProgram, AnswersOnItsTerminalAndServesTheNextOpener) {
  test::TempDir dir;
  const std::string link = (dir.path() / "com1").string();
  SimProcess sim({"--link", link});
  ASSERT_TRUE(sim.Started());
  const std::string device = sim.FirstLine();
  ASSERT_FALSE(device.empty());
  EXPECT_EQ(std::filesystem::read_symlink(link).string(), device);

  // Twice: closing the device must not stop the simulator.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const int fd = OpenRaw(link);
    ASSERT_GE(fd, 0);
    const Bytes got = Exchange(fd, kIdentify, 16);
    close(fd);
    ASSERT_EQ(got.size(), 16u);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 6), kIdentify);
    EXPECT_EQ(got[6], 0x09);
    unsigned sum = got[6];
    for (std::size_t i = 8; i < 16; ++i)
      sum += got[i];
    EXPECT_EQ(static_cast<std::uint8_t>(sum), got[7]);
    EXPECT_EQ(got[8] | (got[9] << 8), 520);
  }

  EXPECT_EQ(sim.Terminate(), 0);
  EXPECT_FALSE(std::filesystem::is_symlink(link));  // removed at exit
}

TEST(EcuSimProgram, FallsSilentAfterTheGivenNumberOfRequests) {
  SimProcess sim({"--vanish-after", "1", "--instant"});
  ASSERT_TRUE(sim.Started());
  const std::string device = sim.FirstLine();
  ASSERT_FALSE(device.empty());
  const int fd = OpenRaw(device);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(Exchange(fd, kIdentify, 16).size(), 16u);
  // The ECU is gone, the line is not: no echo, no reply, and the program still runs.
  EXPECT_TRUE(Exchange(fd, kIdentify, 16, std::chrono::milliseconds(300)).empty());
  EXPECT_TRUE(Exchange(fd, kIdentify, 16, std::chrono::milliseconds(100)).empty());
  close(fd);
  EXPECT_EQ(sim.Terminate(), 0);
}

TEST(EcuSimProgram, HangsUpAfterTheGivenNumberOfRequests) {
  SimProcess sim({"--hang-up-after", "1", "--instant", "--block-version", "600"});
  ASSERT_TRUE(sim.Started());
  const std::string device = sim.FirstLine();
  ASSERT_FALSE(device.empty());
  const int fd = OpenRaw(device);
  ASSERT_GE(fd, 0);
  const Bytes first = Exchange(fd, kIdentify, 16);
  ASSERT_EQ(first.size(), 16u);
  EXPECT_EQ(first[8] | (first[9] << 8), 600);
  // The second request finds no ECU: no echo, no reply, and the program has gone.
  EXPECT_TRUE(Exchange(fd, kIdentify, 16, std::chrono::milliseconds(300)).empty());
  close(fd);
  EXPECT_EQ(sim.WaitExit(), 0);
}

}  // namespace
}  // namespace orv::sim
