// orv-hub: the communication server. It owns one serial line to the ECU and exchanges the
// requests its clients leave in the shared block, one at a time, in the order their messages
// arrive. The program reaches it with the port choice "Network".

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/folders.h"
#include "link/comdevice.h"
#include "link/comports.h"
#include "link/portselect.h"
#include "link/sharedblock.h"
#include "orvhub/huboptions.h"
#include "orvhub/hubports.h"
#include "orvhub/hubserver.h"
#include "orvhub/hubsocket.h"
#include "ui/commportdriver_qt.h"
#include "ui/serialportlist_qt.h"

namespace {

using namespace orv;
using namespace orv::hub;

volatile sig_atomic_t g_stop = 0;

void OnSignal(int) {
  g_stop = 1;
}

// The stop signals are held back except while the hub waits, so a signal can never slip in
// between the look at g_stop and the wait.
sigset_t HoldStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP})
    sigaction(s, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
  sigset_t stops;
  sigemptyset(&stops);
  for (int s : {SIGINT, SIGTERM, SIGHUP})
    sigaddset(&stops, s);
  sigset_t waiting;
  sigprocmask(SIG_BLOCK, &stops, &waiting);
  return waiting;
}

std::string Hex(const std::uint8_t* bytes, std::size_t n) {
  std::string out;
  char b[4];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, i == 0 ? "%02X" : " %02X", bytes[i]);
    out += b;
  }
  return out;
}

std::filesystem::path UserDir() {
  std::error_code ec;
  return ResolveFolders(std::filesystem::current_path(ec), std::getenv("APPDATA"),
                        std::getenv("XDG_DATA_HOME"), std::getenv("HOME"))
      .userDir;
}

// COMn as the program names it: a USB adapter seen for the first time is numbered first, as
// the program's port lists do, so that the numbers agree.
std::vector<ComPortDevice> SurveyPorts(const std::filesystem::path& userDir) {
  ComPorts ports;
  ports.SetList(std::make_unique<QtSerialPortList>());
  return ports.Survey(userDir);
}

std::filesystem::path ResolveDevice(const HubOptions& options) {
  if (options.comPort == 0) return options.device;
  const std::filesystem::path userDir = UserDir();
  SurveyPorts(userDir);
  return ComDevicePath(userDir, options.comPort);
}

int Serve(const HubOptions& options) {
  const sigset_t waiting = HoldStopSignals();

  const std::filesystem::path device = ResolveDevice(options);
  TCommPortDriver port([device](int) { return device; });
  // The line as the program sets it up for a port chosen by hand.
  port.SetPortAdr(options.comPort);
  port.SetBaudRateValue(38400);
  port.SetOutBufSize(128);
  port.SetPollingDelay(5);
  port.SetInputTimeout(options.inputTimeoutMs);
  port.SetOutputTimeout(static_cast<std::uint16_t>(options.inputTimeoutMs / 2));
  port.PausePolling();
  if (!port.Connect()) {
    if (port.LastConnectError().why == ConnectFailure::Permission) {
      std::fprintf(stderr, "orv-hub: cannot open %s: %s\n", options.device.c_str(),
                   PermissionRemedy(port.LastConnectError()).c_str());
    } else {
      std::fprintf(stderr, "orv-hub: cannot open %s (%s): missing or in use\n",
                   options.device.c_str(), device.c_str());
    }
    return 1;
  }

  SharedBlock block;
  switch (block.Open(options.blockName)) {
    case BlockOpen::Ok:
      break;
    case BlockOpen::CreateFailed:
      std::fprintf(stderr, "orv-hub: cannot create the shared block %s\n",
                   options.blockName.c_str());
      return 1;
    case BlockOpen::ConnectFailed:
      std::fprintf(stderr, "orv-hub: the shared block %s is too small or not this user's\n",
                   options.blockName.c_str());
      return 1;
  }

  HubSocket socket;
  const auto place = HubSocketPath(std::getenv("XDG_RUNTIME_DIR"), true);
  if (!place) {
    std::fprintf(
        stderr,
        "orv-hub: no place for the socket: /tmp/orv-%u is not this user's own folder (mode 0700)\n",
        static_cast<unsigned>(::geteuid()));
    return 1;
  }
  const std::filesystem::path& socketPath = *place;
  if (const std::string error = socket.Open(socketPath); !error.empty()) {
    std::fprintf(stderr, "orv-hub: %s\n", error.c_str());
    return 1;
  }

  std::printf("orv-hub: serving %s on %s\n", options.device.c_str(), socketPath.c_str());
  std::fflush(stdout);

  HubServer server(block, port);
  std::array<std::uint8_t, 256> buffer{};
  while (!g_stop) {
    pollfd p{socket.Fd(), POLLIN, 0};
    const int r = ::ppoll(&p, 1, nullptr, &waiting);
    if (r < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "orv-hub: poll: %s\n", std::strerror(errno));
      return 1;
    }
    HubSocket::Datagram from;
    // Every message that waits, in the order the clients sent them.
    while (!g_stop && socket.Receive(buffer, from)) {
      const std::span<const std::uint8_t> message(buffer.data(), from.size);
      const HubServer::Served served = server.Serve(message);
      if (served == HubServer::Served::BlockCutShort)
        std::fprintf(stderr, "orv-hub: the shared block %s was cut short; request dropped\n",
                     options.blockName.c_str());
      if (served != HubServer::Served::Replied) continue;
      const auto decoded = DecodeHubMessage(message);
      const std::uint32_t client = decoded ? decoded->wParam : 0;
      // Logged at once: the client may write its next request as soon as it sees the status.
      if (options.verbose) {
        const std::uint8_t* b = block.Bytes();
        std::fprintf(stderr, "client %u: %s\n", client,
                     Hex(b + kBlockData, b[kBlockLength]).c_str());
      }
      socket.Notify(from, client);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  HubOptions options;
  if (const std::string error = ParseHubOptions(args, options); !error.empty()) {
    std::fprintf(stderr, "orv-hub: %s\n%s", error.c_str(), HubUsage().c_str());
    return 2;
  }
  if (options.help) {
    std::printf("%s", HubUsage().c_str());
    return 0;
  }
  if (options.version) {
    std::printf("orv-hub %s\n", ORV_PACKAGE_VERSION);
    return 0;
  }
  // The user's own block unless --block names one.
  if (options.blockName.empty()) options.blockName = DefaultBlockName();
  QCoreApplication app(argc, argv);
  if (options.listPorts) {
    std::printf("%s", PortListText(SurveyPorts(UserDir())).c_str());
    return 0;
  }
  return Serve(options);
}
