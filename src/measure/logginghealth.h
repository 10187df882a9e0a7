#pragma once
// How well the measurement keeps up, for its status bar: the samples per second it achieves,
// the exchanges that needed another attempt and the samples lost since the window opened.
// Nothing of it goes into the data file.

#include <cstdint>
#include <string>

#include "measure/measurerun.h"

namespace orv {

// The rate is counted over windows of this length and shown for the last complete one.
inline constexpr std::uint64_t kHealthRateWindowMs = 2000;

class LoggingHealth {
 public:
  // `nowMs` on the clock the ticks are given on, `retriedAtOpen` the exchange's count of retried
  // attempts when the window opened.
  LoggingHealth(std::uint64_t nowMs, std::uint64_t retriedAtOpen);

  // After each tick: its outcome, the time and the exchange's count of retried attempts.
  // A sample shown (live or recorded) counts for the rate; a sample exchange that failed after
  // all its attempts counts as lost. Ticks that wait for the transfer box, and samples the run
  // ignores on purpose (stalled ECU time, channels set up again), count for neither.
  void OnTick(MeasureRun::Tick tick, std::uint64_t nowMs, std::uint64_t retriedNow);

  // Samples per second over the last complete window; until one is complete, since opening.
  double SamplesPerSecond() const;
  std::uint64_t Retried() const { return retried_; }
  std::uint64_t Lost() const { return lost_; }

  // "66.7/s, 3 retried, 0 lost"
  std::string PanelText() const;

 private:
  std::uint64_t openedMs_;
  std::uint64_t retriedAtOpen_;
  std::uint64_t retried_ = 0;
  std::uint64_t lost_ = 0;
  std::uint64_t windowStartMs_;
  std::uint64_t windowSamples_ = 0;
  std::uint64_t totalSamples_ = 0;
  std::uint64_t lastMs_;
  double lastRate_ = -1.0;  // none complete yet
};

}  // namespace orv
