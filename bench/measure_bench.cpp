// The measurement run against the simulated ECU on a pseudo-terminal paced like the real line at
// 38400 baud, driven the way the measurement window drives it: the shipped parameter list, the
// channel setup, a recording into a temporary file and a precise timer at the sample interval
// minus 5 ms calling OnTick, with the live view's drawing of every recorded sample (one line
// segment per channel into an image of the live view's size). Each rate runs for 30 s of wall
// time (ORV_MEASURE_SECONDS overrides it).
//
// ratio_<rate> = recorded samples / (wall seconds / sample interval). The run keeps pace when
// the ratio is at least 0.95. A ratio above 1 is what the program does: the timer fires every
// interval - 5 ms and the ECU stamps each sample with its own time. Also reported per rate: the
// mean time of one tick's exchange (exchange_ms, OnTick as a whole) and of one sample's drawing
// (draw_ms).

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/services.h"
#include "common/settings.h"
#include "link/exchange.h"
#include "link/portselect.h"
#include "lists/paramlist.h"
#include "measure/measurerun.h"
#include "measure_setup.h"
#include "recorders.h"
#include "sim_process.h"
#include "temp_dir.h"
#include "ui/commportdriver_qt.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr double kTarget = 0.95;

double RunSeconds() {
  if (const char* s = std::getenv("ORV_MEASURE_SECONDS")) {
    const double v = std::atof(s);
    if (v > 0) return v;
  }
  return 30.0;
}

// What the live view does for every new sample: a fresh painter on its picture and one line
// segment per channel from the previous point to the new one, the picture cleared when the
// trace reaches its right edge.
class LiveDrawing {
 public:
  LiveDrawing() : image_(640, 360, QImage::Format_RGB32) { image_.fill(Qt::white); }

  void Draw(std::span<const double> values) {
    QPainter painter(&image_);
    if (x_ >= image_.width()) {
      image_.fill(Qt::white);
      x_ = 1;
    }
    const int h = image_.height();
    for (std::size_t i = 0; i < values.size() && i < lastY_.size(); ++i) {
      // Any value lands somewhere on the height; the shape of the trace does not matter here.
      const double v = std::fabs(values[i]);
      const int y = h - 1 - static_cast<int>(std::fmod(v, 100.0) / 100.0 * (h - 1));
      painter.setPen(QColor::fromHsv(static_cast<int>(i) * 24 % 360, 255, 200));
      painter.drawLine(x_ - 1, lastY_[i], x_, y);
      lastY_[i] = y;
    }
    ++x_;
  }

 private:
  QImage image_;
  int x_ = 1;
  std::array<int, orv::kListSlots> lastY_{};
};

struct RateResult {
  bool done = false;
  int rateMs = 0;
  double seconds = 0;
  long samples = 0;  // Recorded ticks
  long ticks = 0;
  long noSample = 0;  // the sample exchange failed
  long ignored = 0;   // stalled ECU time or channels set up again
  long other = 0;     // any other outcome (a recording that ended)
  double exchangeMs = 0;
  double drawMs = 0;
  double Ratio() const { return seconds > 0 ? samples / (seconds / (rateMs * 0.001)) : 0.0; }
};

std::string gDevice;
RateResult gResults[2];

void RunRate(benchmark::State& state, int sampleRateIndex, const char* counter, RateResult& out) {
  orv::Settings settings = orv::DefaultSettings();
  settings.sampleRateIndex = sampleRateIndex;
  orv::RecordingMessageBoxes boxes;

  // The port as the program opens it once the user's port is chosen.
  orv::TCommPortDriver port([](int) { return std::filesystem::path(gDevice); });
  std::string why;
  if (!orv::bench::OpenLikeTheProgram(port, settings, boxes, why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  orv::Exchange exchange(boxes);
  exchange.SetPort(&port);

  orv::ParamList list;
  std::vector<orv::TDataClass> channels;
  if (!orv::bench::ShippedChannels(settings, boxes, list, channels, why)) {
    state.SkipWithError(why.c_str());
    return;
  }

  orv::test::TempDir dir;
  orv::MeasureRun run(exchange, std::move(channels), list.LimitAddress, dir.path() / "temp.dat");
  if (!run.SetupChannels()) {
    state.SkipWithError("the channel setup failed");
    return;
  }
  // The window's first ticks are live ones before the user presses Start; without one the first
  // recorded step would count from ECU time 0.
  if (run.OnTick(settings.units, 0) != orv::MeasureRun::Tick::Live) {
    state.SkipWithError("the first live sample failed");
    return;
  }
  if (!run.StartRecording()) {
    state.SkipWithError("cannot create the temporary file");
    return;
  }

  LiveDrawing drawing;
  out = RateResult{};
  out.rateMs = orv::SampleRateMs(settings);
  const int units = settings.units;
  const int limit = orv::LogLimitMinutes(settings);
  double exchangeSeconds = 0;
  double drawSeconds = 0;

  for (auto _ : state) {
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(orv::MeasureTimerIntervalMs(settings));
    const auto start = SteadyClock::now();
    const auto end = start + std::chrono::duration_cast<SteadyClock::duration>(
                                 std::chrono::duration<double>(RunSeconds()));
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
      const auto t0 = SteadyClock::now();
      if (t0 >= end) {
        timer.stop();
        loop.quit();
        return;
      }
      const auto tick = run.OnTick(units, limit);
      const auto t1 = SteadyClock::now();
      exchangeSeconds += std::chrono::duration<double>(t1 - t0).count();
      ++out.ticks;
      if (tick != orv::MeasureRun::Tick::Recorded) {
        ++(tick == orv::MeasureRun::Tick::NoSample  ? out.noSample
           : tick == orv::MeasureRun::Tick::Ignored ? out.ignored
                                                    : out.other);
        return;
      }
      drawing.Draw(run.Values());
      drawSeconds += std::chrono::duration<double>(SteadyClock::now() - t1).count();
      ++out.samples;
    });
    timer.start();
    loop.exec();
    out.seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
  }
  run.StopRecording();

  out.exchangeMs = out.ticks > 0 ? exchangeSeconds / out.ticks * 1000.0 : 0.0;
  out.drawMs = out.samples > 0 ? drawSeconds / out.samples * 1000.0 : 0.0;
  out.done = true;
  state.counters[counter] = out.Ratio();
  state.counters["samples"] = static_cast<double>(out.samples);
  state.counters["no_sample"] = static_cast<double>(out.noSample);
  state.counters["ignored"] = static_cast<double>(out.ignored);
  if (out.other > 0) state.counters["other"] = static_cast<double>(out.other);
  state.counters["exchange_ms"] = out.exchangeMs;
  state.counters["draw_ms"] = out.drawMs;
  // The recording's own length by the ECU's time stamps, for comparison with the wall time.
  state.counters["ecu_seconds"] = run.Elapsed();
  if (!boxes.boxes.empty()) state.SkipWithError(("message box: " + boxes.boxes[0].body).c_str());
}

void BM_MeasureRun15ms(benchmark::State& state) {
  RunRate(state, 0, "ratio_15ms", gResults[0]);
}
void BM_MeasureRun50ms(benchmark::State& state) {
  RunRate(state, 3, "ratio_50ms", gResults[1]);
}
BENCHMARK(BM_MeasureRun15ms)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_MeasureRun50ms)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  orv::test::SimProcess sim({});
  gDevice = sim.Started() ? sim.FirstLine() : std::string();
  if (gDevice.empty()) {
    std::fprintf(stderr, "cannot start %s\n", ECU_SIM_PATH);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  bool met = true;
  std::string line = "measure run:";
  int ran = 0;
  for (const RateResult& r : gResults) {
    if (!r.done) continue;
    ++ran;
    met = met && r.Ratio() >= kTarget;
    char part[200];
    std::snprintf(part, sizeof part,
                  " %d ms: ratio %.3f (%ld samples in %.1f s, exchange %.2f ms, draw %.3f ms);",
                  r.rateMs, r.Ratio(), r.samples, r.seconds, r.exchangeMs, r.drawMs);
    line += part;
  }
  if (ran == 0) line += " no rate ran;";
  line += met && ran > 0 ? " target >= 0.95 met" : " target >= 0.95 NOT met";
  std::printf("%s\n", line.c_str());
  return 0;
}
