// A client whose communication server listens but never answers: the exchange waits out its
// twenty tries and ends in the link-lost window. It must sleep while it waits, not spin.
// cpu_per_wall is the process's CPU time over the wall time of those waits, in one run; a
// waiting client stays far below 1 (a busy wait is near 1).

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <chrono>

#include "link/bridge_env.h"
#include "link/exchange.h"
#include "link/recording_linklost.h"
#include "link/remoteserver.h"
#include "recorders.h"

namespace {

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void SilentServer(benchmark::State& state) {
  orv::test::BridgeEnv env;
  const int listener = env.Listen();  // listening, but nobody serves
  orv::RemoteServer bridge;
  bridge.SetBlockName(env.BlockName());
  if (bridge.Init(10) != orv::RemoteServer::InitResult::Ok) {
    state.SkipWithError("the client found no server");
    ::close(listener);
    return;
  }
  orv::RecordingMessageBoxes boxes;
  orv::test::RecordingLinkLost view;
  orv::Exchange exchange(boxes);
  exchange.SetBridge(&bridge);
  exchange.SetLinkLostView(&view);

  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = CpuSeconds();
    exchange.SetRequest(0x09, 0x80, 0x00, 0x00, 0x00);
    benchmark::DoNotOptimize(exchange.ComSendReceive(6, 10, 0x09, 0, true));
    cpu += CpuSeconds() - cpu0;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  }
  state.counters["cpu_per_wall"] = wall > 0 ? cpu / wall : 0;
  ::close(listener);
}
BENCHMARK(SilentServer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
