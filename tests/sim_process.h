#pragma once
// The built ecu-sim program as a child process of a test, on its own pseudo-terminal.

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#ifndef ECU_SIM_PATH
#error "ECU_SIM_PATH must name the built ecu-sim program"
#endif

extern char** environ;

namespace orv::test {

using SimClock = std::chrono::steady_clock;
inline constexpr auto kSimGenerous = std::chrono::seconds(5);

inline int MsLeft(SimClock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SimClock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// The simulator as a child process; stopped with SIGTERM when the test ends.
class SimProcess {
 public:
  explicit SimProcess(const std::vector<std::string>& args) : SimProcess(ECU_SIM_PATH, args) {}
  // Another of the project's programs that prints a line when it is ready (orv-hub).
  SimProcess(const std::string& program, const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) return;
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      // The child dies with the test: a test ended by a sanitizer report or a crash must not
      // leave the simulator holding the output pipe that ctest waits on.
      if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      execve(program.c_str(), argv.data(), environ);
      _exit(127);
    }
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
    const auto deadline = SimClock::now() + kSimGenerous;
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
    const auto deadline = SimClock::now() + kSimGenerous;
    while (SimClock::now() < deadline) {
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
  pid_t Pid() const { return pid_; }
  int Terminate() {
    kill(pid_, SIGTERM);
    return WaitExit();
  }

 private:
  pid_t pid_ = -1;
  int stdout_ = -1;
};

}  // namespace orv::test
