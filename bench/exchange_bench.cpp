// One live-value exchange (09 84 00 00 0F, 34 bytes after the echo) with the simulated ECU on a
// pseudo-terminal paced like the real line at 38400 baud. The 46 bytes of request, echo and
// reply need 11.98 ms on the wire; the counter wire_ratio is the mean exchange time divided by
// that. For comparison, the same exchange when the reply is awaited with a fixed sleep sized to
// the reply length before reading.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "link/exchange.h"
#include "recorders.h"
#include "sim_process.h"
#include "ui/commportdriver_qt.h"

namespace {

constexpr double kWireSeconds = 46 * 10 / 38400.0;

// Waits like a fixed sleep would: the reply's share of the line first, then reads.
class SleepFirst final : public orv::PortDriver {
 public:
  explicit SleepFirst(orv::PortDriver& inner) : inner_(inner) { SetInputTimeout(10); }
  bool Connect() override { return inner_.Connect(); }
  bool Disconnect() override { return inner_.Disconnect(); }
  bool Connected() const override { return inner_.Connected(); }
  std::uint32_t SendData(const std::uint8_t* d, std::uint32_t n) override {
    return inner_.SendData(d, n);
  }
  std::uint32_t ReadReply(std::uint8_t* dest, std::uint32_t n, std::uint32_t) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(((n) >> 1) + 5));
    return inner_.ReadReply(dest, n, inner_.InputTimeout());
  }

 private:
  orv::PortDriver& inner_;
};

void RunExchanges(benchmark::State& state, const std::string& device, bool fixedSleep) {
  orv::TCommPortDriver port([device](int) { return std::filesystem::path(device); });
  port.SetBaudRateValue(38400);
  port.SetInputTimeout(10);
  port.PausePolling();
  if (!port.Connect()) {
    state.SkipWithError("cannot open the simulator's terminal");
    return;
  }
  SleepFirst sleeping(port);
  orv::RecordingMessageBoxes boxes;
  orv::Exchange exchange(boxes);
  exchange.SetPort(fixedSleep ? static_cast<orv::PortDriver*>(&sleeping) : &port);
  double total = 0;
  std::int64_t good = 0;
  for (auto _ : state) {
    exchange.SetRequest(0x09, 0x84, 0x00, 0x00, 0x0F);
    const auto t0 = std::chrono::steady_clock::now();
    good += exchange.ComSendReceive(6, 34, 0x09, 0, false) ? 1 : 0;
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["wire_ratio"] = total / static_cast<double>(state.iterations()) / kWireSeconds;
  state.counters["good"] = static_cast<double>(good) / static_cast<double>(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  orv::test::SimProcess sim(std::vector<std::string>{});
  const std::string device = sim.FirstLine();
  if (device.empty()) {
    std::fprintf(stderr, "cannot start %s\n", ECU_SIM_PATH);
    return 1;
  }
  benchmark::RegisterBenchmark("BM_SampleExchange",
                               [&](benchmark::State& state) { RunExchanges(state, device, false); })
      ->Iterations(200)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SampleExchangeFixedSleep",
                               [&](benchmark::State& state) { RunExchanges(state, device, true); })
      ->Iterations(200)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
