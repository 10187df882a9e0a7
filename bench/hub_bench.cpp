// The sample exchange (09 84 00 00 0F, 34 bytes after the echo) through the communication
// server against the same exchange straight on the serial line. Two ecu-sim programs on their
// own pseudo-terminals, paced like the real line at 38400 baud: the program's serial driver on
// one, orv-hub on the other with the program's bridge in front of it. Each iteration makes one
// exchange of each kind; bridge_ratio is the bridge's total time over the direct line's.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/mman.h>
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
#include "sim_process.h"
#include "ui/commportdriver_qt.h"

namespace {

// Removes the hub's block and the runtime folder of its socket at the end.
struct Cleanup {
  std::string runtimeDir;
  std::string block = "/orv-bench-" + std::to_string(getpid());
  ~Cleanup() {
    shm_unlink(block.c_str());
    std::error_code ec;
    std::filesystem::remove_all(runtimeDir, ec);
  }
};

bool Exchange34(orv::Exchange& exchange, double& seconds) {
  exchange.SetRequest(0x09, 0x84, 0x00, 0x00, 0x0F);
  const auto t0 = std::chrono::steady_clock::now();
  const bool ok = exchange.ComSendReceive(6, 34, 0x09, 0, false);
  seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return ok;
}

void BridgeVsDirect(benchmark::State& state, const std::string& device, const std::string& block) {
  orv::TCommPortDriver port([device](int) { return std::filesystem::path(device); });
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
  bridge.SetBlockName(block);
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
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Cleanup cleanup;
  char dir[] = "/tmp/orv-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  cleanup.runtimeDir = dir;
  setenv("XDG_RUNTIME_DIR", dir, 1);
  orv::test::SimProcess direct(std::vector<std::string>{});
  orv::test::SimProcess behindHub(std::vector<std::string>{});
  const std::string directLine = direct.FirstLine();
  const std::string hubDevice = behindHub.FirstLine();
  orv::test::SimProcess hub(ORV_HUB_PATH, {"--device", hubDevice, "--block", cleanup.block});
  if (directLine.empty() || hubDevice.empty() || hub.FirstLine().empty()) {
    std::fprintf(stderr, "cannot start %s or %s\n", ECU_SIM_PATH, ORV_HUB_PATH);
    return 1;
  }
  benchmark::RegisterBenchmark(
      "BM_SampleExchangeBridgeVsDirect",
      [&](benchmark::State& state) { BridgeVsDirect(state, directLine, cleanup.block); })
      ->Iterations(300)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
