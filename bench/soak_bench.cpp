// A long recording under faults: the measurement run at 15 ms against the simulated ECU on a
// pseudo-terminal paced like the real line, with replies the ECU leaves out (every 53rd
// request), replies whose checksum is spoiled on the way (every 97th), and one link loss in
// the middle (the line stays silent for 3 s). Runs ORV_SOAK_SECONDS of wall time (default 600),
// then saves the recording as a data log file and reads it back.
//
// Reported: delivered (samples the run took from the ECU into the recording), recorded (samples
// in the saved file), lost (delivered samples missing from the file or different in it: must be
// 0), rss_start_kB and rss_end_kB (resident memory after the first minute's worth of warm-up and
// at the end), exchange_ratio (mean time of a sample exchange that succeeded at once divided by
// the time its 46 bytes need on the wire), and the fault counts.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/settings.h"
#include "link/exchange.h"
#include "link/portselect.h"
#include "lists/paramlist.h"
#include "measure/datalogfile.h"
#include "measure/measurerun.h"
#include "measure_setup.h"
#include "recorders.h"
#include "sim_process.h"
#include "temp_dir.h"
#include "ui/commportdriver_qt.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr double kWireSeconds = 46 * 10 / 38400.0;
constexpr int kSpoilEvery = 97;
constexpr double kLinkLossSeconds = 3.0;

double SoakSeconds() {
  if (const char* s = std::getenv("ORV_SOAK_SECONDS")) {
    const double v = std::atof(s);
    if (v > 0) return v;
  }
  return 600.0;
}

long ResidentKBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The line between the program and the ECU, spoiling a checksum now and then and falling
// silent for a while when told to.
class FaultyLine final : public orv::PortDriver {
 public:
  explicit FaultyLine(orv::PortDriver& inner) : inner_(inner) {
    SetInputTimeout(inner.InputTimeout());
  }
  bool Connect() override { return inner_.Connect(); }
  bool Disconnect() override { return inner_.Disconnect(); }
  bool Connected() const override { return inner_.Connected(); }
  std::uint32_t SendData(const std::uint8_t* d, std::uint32_t n) override {
    return inner_.SendData(d, n);
  }
  std::uint32_t ReadReply(std::uint8_t* dest, std::uint32_t n, std::uint32_t timeoutMs) override {
    const std::uint32_t got = inner_.ReadReply(dest, n, timeoutMs);
    if (silent) {
      inner_.DiscardInput();
      ++swallowed;
      return 0;
    }
    if (got == n && n > 6 && ++replies % kSpoilEvery == 0) {
      dest[n - 1] ^= 0x5A;
      ++spoiled;
    }
    return got;
  }
  void DiscardInput() override { inner_.DiscardInput(); }

  bool silent = false;
  long replies = 0;
  long spoiled = 0;
  long swallowed = 0;

 private:
  orv::PortDriver& inner_;
};

std::string gDevice;

void BM_Soak15ms(benchmark::State& state) {
  orv::Settings settings = orv::DefaultSettings();
  settings.sampleRateIndex = 0;  // 15 ms
  orv::RecordingMessageBoxes boxes;
  orv::TCommPortDriver port([](int) { return std::filesystem::path(gDevice); });
  std::string why;
  if (!orv::bench::OpenLikeTheProgram(port, settings, boxes, why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  FaultyLine line(port);
  orv::Exchange exchange(boxes);
  exchange.SetPort(&line);

  orv::ParamList list;
  std::vector<orv::TDataClass> channels;
  if (!orv::bench::ShippedChannels(settings, boxes, list, channels, why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  const std::size_t n = channels.size();
  orv::test::TempDir dir;
  orv::MeasureRun run(exchange, std::move(channels), list.LimitAddress, dir.path() / "temp.dat");
  if (!run.SetupChannels() || run.OnTick(settings.units, 0) != orv::MeasureRun::Tick::Live ||
      !run.StartRecording()) {
    state.SkipWithError("the recording could not start");
    return;
  }

  // Every recorded sample's bytes, in order, kept on the disk so that the bench's own
  // bookkeeping does not grow its memory.
  const auto deliveredPath = dir.path() / "delivered.bin";
  std::ofstream deliveredLog(deliveredPath, std::ios::binary);
  long deliveredSamples = 0;
  long ticks = 0, noSample = 0, ignored = 0, other = 0, cleanExchanges = 0;
  double cleanSeconds = 0;
  long rssStart = 0;
  const double total = SoakSeconds();
  for (auto _ : state) {
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(orv::MeasureTimerIntervalMs(settings));
    const auto start = SteadyClock::now();
    auto at = [&](double s) {
      return start +
             std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(s));
    };
    const auto warm = at(std::min(60.0, total / 10));
    const auto lossStart = at(total / 2), lossEnd = at(total / 2 + kLinkLossSeconds);
    const auto end = at(total);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
      const auto t0 = SteadyClock::now();
      if (t0 >= end) {
        timer.stop();
        loop.quit();
        return;
      }
      if (rssStart == 0 && t0 >= warm) rssStart = ResidentKBytes();
      line.silent = t0 >= lossStart && t0 < lossEnd;
      const long spoiledBefore = line.spoiled;
      const auto tick = run.OnTick(settings.units, 0);
      ++ticks;
      if (tick == orv::MeasureRun::Tick::Recorded) {
        // The exchange time of a tick with no retry, for the ratio to the wire time.
        const double s = std::chrono::duration<double>(SteadyClock::now() - t0).count();
        if (line.spoiled == spoiledBefore && s < 2 * kWireSeconds + 0.01) {
          cleanSeconds += s;
          ++cleanExchanges;
        }
        for (const std::uint16_t w : run.Words()) {
          deliveredLog.put(static_cast<char>(w & 0xFF));
          deliveredLog.put(static_cast<char>(w >> 8));
        }
        ++deliveredSamples;
      } else {
        ++(tick == orv::MeasureRun::Tick::NoSample  ? noSample
           : tick == orv::MeasureRun::Tick::Ignored ? ignored
                                                    : other);
      }
    });
    timer.start();
    loop.exec();
  }
  const long rssEnd = ResidentKBytes();
  run.StopRecording();
  deliveredLog.close();

  // Save as the measurement window does and compare the file's samples with the delivered ones.
  orv::DataLogInfoSource source;
  source.channelCount = static_cast<int>(n);
  source.channels = run.Channels();
  const auto file = dir.path() / "soak.dat";
  long recorded = 0, lost = 0;
  if (orv::WriteDataLogFile(file, orv::EcuSnapshot{}, source, run.TempFile(), run.SampleCount(),
                            boxes)) {
    const orv::DataLogHeaderResult read = orv::ReadDataLogHeader(file);
    if (read) {
      // Sample by sample: the file against what the run took from the ECU.
      std::ifstream in(file, std::ios::binary);
      in.seekg(static_cast<std::streamoff>(read.header->FirstSampleOffset));
      std::ifstream took(deliveredPath, std::ios::binary);
      recorded = read.header->SampleCount;
      std::vector<char> a(2 * n), b(2 * n);
      for (long i = 0; i < deliveredSamples; ++i) {
        took.read(b.data(), static_cast<std::streamsize>(b.size()));
        if (!in.read(a.data(), static_cast<std::streamsize>(a.size())) || a != b) ++lost;
      }
    }
  }
  state.counters["delivered"] = static_cast<double>(deliveredSamples);
  state.counters["recorded"] = static_cast<double>(recorded);
  state.counters["lost"] = static_cast<double>(lost);
  state.counters["rss_start_kB"] = static_cast<double>(rssStart);
  state.counters["rss_end_kB"] = static_cast<double>(rssEnd);
  state.counters["exchange_ratio"] =
      cleanExchanges > 0 ? cleanSeconds / cleanExchanges / kWireSeconds : 0.0;
  state.counters["ticks"] = static_cast<double>(ticks);
  state.counters["no_sample"] = static_cast<double>(noSample);
  state.counters["ignored"] = static_cast<double>(ignored);
  state.counters["spoiled"] = static_cast<double>(line.spoiled);
  state.counters["silenced"] = static_cast<double>(line.swallowed);
  if (other > 0) state.counters["other"] = static_cast<double>(other);
  std::printf(
      "soak: %.0f s at 15 ms: delivered %ld, recorded %ld, lost %ld; resident %ld kB -> %ld kB "
      "(%+ld kB); exchange ratio %.3f; %ld ticks, %ld without a sample, %ld ignored, %ld "
      "checksums spoiled, %ld replies silenced; %zu message boxes\n",
      total, deliveredSamples, recorded, lost, rssStart, rssEnd, rssEnd - rssStart,
      cleanExchanges > 0 ? cleanSeconds / cleanExchanges / kWireSeconds : 0.0, ticks, noSample,
      ignored, line.spoiled, line.swallowed, boxes.boxes.size());
}
BENCHMARK(BM_Soak15ms)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  orv::test::SimProcess sim({"--drop-every", "53"});
  gDevice = sim.Started() ? sim.FirstLine() : std::string();
  if (gDevice.empty()) {
    std::fprintf(stderr, "cannot start %s\n", ECU_SIM_PATH);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
