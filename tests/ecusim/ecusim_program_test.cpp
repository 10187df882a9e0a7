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

int MsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// The simulator as a child process; stopped with SIGTERM when the test ends.
class SimProcess {
 public:
  explicit SimProcess(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> all = {ECU_SIM_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, ECU_SIM_PATH, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    stdout_ = out[0];
  }
  ~SimProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (stdout_ >= 0) close(stdout_);
  }

  bool Started() const { return pid_ > 0; }

  // The first line the program prints: the device path.
  std::string FirstLine() {
    std::string line;
    const auto deadline = Clock::now() + kGenerous;
    while (line.empty() || line.back() != '\n') {
      pollfd p{stdout_, POLLIN, 0};
      if (poll(&p, 1, MsLeft(deadline)) <= 0) return {};
      char c;
      if (read(stdout_, &c, 1) != 1) return {};
      line += c;
    }
    line.pop_back();
    return line;
  }

  // Exit status once the program has ended, or -1 if it is still running after the wait.
  int WaitExit() {
    const auto deadline = Clock::now() + kGenerous;
    while (Clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      timespec ts{0, 10 * 1000 * 1000};
      nanosleep(&ts, nullptr);
    }
    return -1;
  }
  int Terminate() {
    kill(pid_, SIGTERM);
    return WaitExit();
  }

 private:
  pid_t pid_ = -1;
  int stdout_ = -1;
};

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

TEST(EcuSimProgram, VanishesAfterTheGivenNumberOfRequests) {
  SimProcess sim({"--vanish-after", "1", "--instant", "--block-version", "600"});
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
