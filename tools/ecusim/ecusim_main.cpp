// ecu-sim: the simulated ECU on a pseudo-terminal, for the demo, for developers without an
// engine and for end-to-end tests. The program under test opens the printed device (or the
// --link symlink) as its serial port.

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "ecumodel.h"
#include "framesplitter.h"
#include "ptyline.h"
#include "simoptions.h"

namespace {

using namespace orv::sim;

volatile sig_atomic_t g_stop = 0;

void OnSignal(int) {
  g_stop = 1;
}

void InstallSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no restart: a wait ends at once and the loop sees the stop
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

constexpr std::int64_t kNsPerMs = 1000000;
// 10 bits a byte at the ECU's 38400 baud.
constexpr std::int64_t kByteNs = 10LL * 1000000000LL / kEcuBaud;
// Longer than any pause inside a frame: after this much quiet, leftovers are judged.
constexpr int kQuietMs = 20;
// While nobody has the device open the master reports a hang-up at once; look again this often.
// Short, so that an opener that writes right away (the port autodetection) is answered within
// its input time-out.
constexpr std::int64_t kIdleRetryNs = 2 * kNsPerMs;

std::int64_t NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Returns early on a signal; the callers look at g_stop.
void SleepUntil(std::int64_t ns) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(ns / 1000000000LL);
  ts.tv_nsec = static_cast<long>(ns % 1000000000LL);
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
}

std::string Hex(std::span<const std::uint8_t> bytes) {
  std::string out;
  char b[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(b, sizeof b, i == 0 ? "%02X" : " %02X", bytes[i]);
    out += b;
  }
  return out;
}

class Server {
 public:
  Server(PtyLine& line, EcuModel& model, const SimOptions& options)
      : line_(line), model_(model), options_(options) {}

  // Serves until a signal, or until the ECU vanishes with the terminal. Returns the exit code.
  int Run();

 private:
  // False when the ECU has vanished and takes the terminal with it.
  bool Serve(const Frame& frame, std::int64_t arrivedNs);
  // Writes at the line's speed from `startNs` on. False when the opener went away meanwhile.
  bool Send(std::span<const std::uint8_t> bytes, std::int64_t startNs);
  bool WaitWritable();

  PtyLine& line_;
  EcuModel& model_;
  const SimOptions& options_;
  FrameSplitter splitter_;
};

int Server::Run() {
  bool hungUp = false;
  std::int64_t arrivedNs = 0;
  while (!g_stop) {
    pollfd p{line_.Fd(), POLLIN, 0};
    const int r = ::poll(&p, 1, splitter_.Pending() > 0 ? kQuietMs : 500);
    if (r < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "ecu-sim: poll: %s\n", std::strerror(errno));
      return 1;
    }
    if (r == 0) {
      if (splitter_.Pending() > 0) {
        if (auto frame = splitter_.NextWhenQuiet()) {
          if (!Serve(*frame, arrivedNs)) return 0;
        }
      }
      continue;
    }
    if ((p.revents & POLLHUP) != 0) {
      // Nobody has the device open: forget the last opener and wait for the next one.
      if (!hungUp) {
        line_.Reset();
        splitter_.Clear();
        hungUp = true;
        if (options_.verbose) std::fprintf(stderr, "ecu-sim: device closed\n");
      }
      SleepUntil(NowNs() + kIdleRetryNs);
      continue;
    }
    if (hungUp && options_.verbose) std::fprintf(stderr, "ecu-sim: device opened\n");
    hungUp = false;
    if ((p.revents & POLLIN) != 0) {
      std::uint8_t buf[256];
      const ssize_t n = ::read(line_.Fd(), buf, sizeof buf);
      if (n > 0) {
        arrivedNs = NowNs();
        splitter_.Push(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)));
      } else if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) {
        std::fprintf(stderr, "ecu-sim: read: %s\n", std::strerror(errno));
        return 1;
      }
      // EIO: the opener has just closed; the next poll reports the hang-up.
    }
    while (!g_stop) {
      const auto frame = splitter_.Next();
      if (!frame) break;
      if (!Serve(*frame, arrivedNs)) return 0;
    }
  }
  return 0;
}

bool Server::Serve(const Frame& frame, std::int64_t arrivedNs) {
  if (model_.Vanished()) {
    if (options_.verbose) {
      std::fprintf(stderr, "-> %s  (vanished: %s)\n", Hex(frame).c_str(),
                   options_.hangUpOnVanish ? "closing the terminal" : "no answer");
    }
    return !options_.hangUpOnVanish;
  }
  const LineAnswer answer = model_.Exchange(frame);
  std::vector<std::uint8_t> out;
  if (answer.echo) out.assign(frame.begin(), frame.end());
  out.insert(out.end(), answer.reply.begin(), answer.reply.end());
  if (options_.verbose) {
    std::fprintf(stderr, "-> %s  <- %s%s%s\n", Hex(frame).c_str(),
                 answer.echo ? "echo" : "(nothing)", answer.reply.empty() ? "" : " | ",
                 Hex(answer.reply).c_str());
  }
  if (out.empty()) return true;
  // The ECU hears the request only once all six bytes have come down the line.
  const std::int64_t requestDone = arrivedNs + static_cast<std::int64_t>(kRequestSize) * kByteNs;
  const std::int64_t now = NowNs();
  const std::int64_t start = options_.instant ? now : std::max(now, requestDone);
  if (!Send(out, start) && options_.verbose)
    std::fprintf(stderr, "ecu-sim: reply cut short, the device was closed\n");
  return true;
}

bool Server::WaitWritable() {
  pollfd p{line_.Fd(), POLLOUT, 0};
  const int r = ::poll(&p, 1, 50);
  return r >= 0 || errno == EINTR;
}

bool Server::Send(std::span<const std::uint8_t> bytes, std::int64_t startNs) {
  std::size_t sent = 0;
  while (sent < bytes.size() && !g_stop) {
    if (line_.PeerGone()) return false;
    // Byte k has fully arrived at the far end one byte time after it started: k + 1 byte times
    // after the start.
    std::size_t due = bytes.size();
    if (!options_.instant) {
      const std::int64_t elapsed = NowNs() - startNs;
      due = elapsed <= 0 ? 0 : std::min<std::size_t>(bytes.size(), elapsed / kByteNs);
    }
    if (due > sent) {
      const ssize_t w = ::write(line_.Fd(), bytes.data() + sent, due - sent);
      if (w > 0) {
        sent += static_cast<std::size_t>(w);
        continue;
      }
      if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
        if (!WaitWritable()) return false;
        continue;
      }
      return false;
    }
    SleepUntil(startNs + static_cast<std::int64_t>(sent + 1) * kByteNs);
  }
  return sent == bytes.size();
}

// Replaces a stale symlink at `path`; refuses to replace anything else.
bool MakeLink(const std::string& path, const std::string& target) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) {
      std::fprintf(stderr, "ecu-sim: %s exists and is not a symlink\n", path.c_str());
      return false;
    }
    ::unlink(path.c_str());
  }
  if (::symlink(target.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "ecu-sim: symlink %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

// Removes the symlink only while it still points at this simulator's device.
void RemoveLink(const std::string& path, const std::string& target) {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
  if (n < 0) return;
  if (std::string(buf, static_cast<std::size_t>(n)) == target) ::unlink(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  SimOptions options;
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const std::string error = ParseSimOptions(args, options);
  if (!error.empty()) {
    std::fprintf(stderr, "ecu-sim: %s\n\n%s", error.c_str(), SimUsage().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(SimUsage().c_str(), stdout);
    return 0;
  }
  InstallSignals();

  PtyLine line;
  if (const std::string err = line.Open(); !err.empty()) {
    std::fprintf(stderr, "ecu-sim: %s\n", err.c_str());
    return 1;
  }
  if (!options.link.empty() && !MakeLink(options.link, line.DevicePath())) return 1;
  std::printf("%s\n", line.DevicePath().c_str());
  std::fflush(stdout);

  orv::SteadyClock clock;
  EcuModel model(clock, options.ecu);
  model.SetFaults(options.faults);
  Server server(line, model, options);
  const int code = server.Run();

  line.Close();
  if (!options.link.empty()) RemoveLink(options.link, line.DevicePath());
  return code;
}
