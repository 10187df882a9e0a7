// The sample exchange (09 84 00 00 0F, 34 bytes after the echo) through the communication
// server against the same exchange straight on the serial line. Two ecu-sim programs on their
// own pseudo-terminals, paced like the real line at 38400 baud: the program's serial driver on
// one, orv-hub on the other with the program's bridge in front of it. Each iteration makes one
// exchange of each kind; bridge_ratio is the bridge's total time over the direct line's.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "link/exchange.h"
#include "link/remoteserver.h"
#include "recorders.h"
#include "ui/commportdriver_qt.h"

namespace {

// A child program that prints one line when it is ready.
struct Child {
  pid_t pid = -1;
  std::string line;

  bool Start(std::vector<std::string> args) {
    int out[2];
    if (pipe(out) != 0) return false;
    pid = fork();
    if (pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      std::vector<char*> argv;
      for (auto& a : args)
        argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n')
      line += c;
    close(out[0]);
    return !line.empty();
  }
  ~Child() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

struct Setup {
  Child direct;
  Child behindHub;
  Child hub;
  std::string runtimeDir;
  std::string block = "/orv-bench-" + std::to_string(getpid());
  ~Setup() {
    shm_unlink(block.c_str());
    std::error_code ec;
    std::filesystem::remove_all(runtimeDir, ec);
  }
};

Setup* gSetup = nullptr;

bool Exchange34(orv::Exchange& exchange, double& seconds) {
  exchange.SetRequest(0x09, 0x84, 0x00, 0x00, 0x0F);
  const auto t0 = std::chrono::steady_clock::now();
  const bool ok = exchange.ComSendReceive(6, 34, 0x09, 0, false);
  seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return ok;
}

void BM_SampleExchangeBridgeVsDirect(benchmark::State& state) {
  orv::TCommPortDriver port([](int) { return std::filesystem::path(gSetup->direct.line); });
  port.SetBaudRateValue(38400);
  port.SetInputTimeout(10);
  port.PausePolling();
  if (!port.Connect()) {
    state.SkipWithError("cannot open the simulator's terminal");
    return;
  }
  orv::RecordingMessageBoxes boxes;
  orv::Exchange direct(boxes);
  direct.SetPort(&port);

  orv::RemoteServer bridge;
  bridge.SetBlockName(gSetup->block);
  if (bridge.Init(10) != orv::RemoteServer::InitResult::Ok) {
    state.SkipWithError("cannot reach orv-hub");
    return;
  }
  orv::Exchange overBridge(boxes);
  overBridge.SetBridge(&bridge);

  double directSeconds = 0;
  double bridgeSeconds = 0;
  std::int64_t good = 0;
  for (auto _ : state) {
    good += Exchange34(direct, directSeconds) ? 1 : 0;
    good += Exchange34(overBridge, bridgeSeconds) ? 1 : 0;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["direct_ms"] = directSeconds / n * 1000;
  state.counters["bridge_ms"] = bridgeSeconds / n * 1000;
  state.counters["bridge_ratio"] = bridgeSeconds / directSeconds;
  state.counters["good"] = static_cast<double>(good) / (2 * n);
}
BENCHMARK(BM_SampleExchangeBridgeVsDirect)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Setup setup;
  char dir[] = "/tmp/orv-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  setup.runtimeDir = dir;
  setenv("XDG_RUNTIME_DIR", dir, 1);
  if (!setup.direct.Start({ECU_SIM_PATH}) || !setup.behindHub.Start({ECU_SIM_PATH}) ||
      !setup.hub.Start({ORV_HUB_PATH, "--device", setup.behindHub.line, "--block", setup.block})) {
    std::fprintf(stderr, "cannot start %s or %s\n", ECU_SIM_PATH, ORV_HUB_PATH);
    return 1;
  }
  gSetup = &setup;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
