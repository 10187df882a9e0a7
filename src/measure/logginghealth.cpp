/*
 * Turns the measurement's tick outcomes into a sample rate, a retried count and a lost count for
 * the status bar. OnTick updates the counters and closes a rate window once the tick clock has
 * moved on by kHealthRateWindowMs. SamplesPerSecond reads the last closed window or, before one
 * exists, the average since opening.
 */
#include "measure/logginghealth.h"

// How well the measurement keeps up: the sample rate, the retried exchanges and the lost samples,
// and the status bar's text.

#include <cstdio>

#include "common/catalogue.h"

namespace orv {

LoggingHealth::LoggingHealth(std::uint64_t nowMs, std::uint64_t retriedAtOpen)
    : openedMs_(nowMs), retriedAtOpen_(retriedAtOpen), windowStartMs_(nowMs), lastMs_(nowMs) {}

void LoggingHealth::OnTick(MeasureRun::Tick tick, std::uint64_t nowMs, std::uint64_t retriedNow) {
  using Tick = MeasureRun::Tick;
  // Only a later time moves lastMs_, so the spans below never go negative.
  if (nowMs > lastMs_) lastMs_ = nowMs;
  retried_ = retriedNow >= retriedAtOpen_ ? retriedNow - retriedAtOpen_ : 0;
  switch (tick) {
    case Tick::Live:
    case Tick::LiveFrozen:
    case Tick::Recorded:
      ++windowSamples_;
      ++totalSamples_;
      break;
    case Tick::NoSample:
      ++lost_;
      break;
    default:
      break;
  }
  const std::uint64_t span = lastMs_ - windowStartMs_;
  if (span >= kHealthRateWindowMs) {
    // For example, 133 samples over a span of 2000 ms give 66.5/s; the next window starts at
    // lastMs_, not at an exact boundary.
    lastRate_ = static_cast<double>(windowSamples_) * 1000.0 / static_cast<double>(span);
    windowStartMs_ = lastMs_;
    windowSamples_ = 0;
  }
}

double LoggingHealth::SamplesPerSecond() const {
  if (lastRate_ >= 0) return lastRate_;
  const std::uint64_t span = lastMs_ - openedMs_;
  return span == 0 ? 0.0 : static_cast<double>(totalSamples_) * 1000.0 / static_cast<double>(span);
}

std::string LoggingHealth::PanelText() const {
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.1f", SamplesPerSecond());
  return MsgFormat(msgHealthPanel, {std::string(rate), static_cast<std::int64_t>(retried_),
                                    static_cast<std::int64_t>(lost_)});
}

}  // namespace orv
