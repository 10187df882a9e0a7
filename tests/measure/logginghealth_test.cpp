// What the measurement's status bar tells of how well it keeps up.

#include "measure/logginghealth.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using Tick = MeasureRun::Tick;

TEST(LoggingHealth, CountsWhatEachTickMeans) {
  struct Case {
    Tick tick;
    bool sample;
    bool lost;
  };
  const Case cases[] = {
      {Tick::Live, true, false},       {Tick::LiveFrozen, true, false},
      {Tick::Recorded, true, false},   {Tick::NoSample, false, true},
      {Tick::Ignored, false, false},   {Tick::Holding, false, false},
      {Tick::TimeLimit, false, false}, {Tick::RecordingFailed, false, false},
  };
  for (const Case& c : cases) {
    LoggingHealth h(1000, 0);
    h.OnTick(c.tick, 1500, 0);
    EXPECT_DOUBLE_EQ(h.SamplesPerSecond(), c.sample ? 2.0 : 0.0) << static_cast<int>(c.tick);
    EXPECT_EQ(h.Lost(), c.lost ? 1u : 0u) << static_cast<int>(c.tick);
  }
}

TEST(LoggingHealth, RateOfTheLastWindowAndRetriesSinceOpening) {
  // The exchange had retried 7 times before the window opened.
  LoggingHealth h(10'000, 7);
  std::uint64_t t = 10'000;
  // 50 ms samples for the first window, then 100 ms ones.
  while (t < 12'000) {
    t += 50;
    h.OnTick(Tick::Live, t, 7);
  }
  EXPECT_DOUBLE_EQ(h.SamplesPerSecond(), 20.0);
  for (int i = 0; i < 20; ++i) {
    t += 100;
    h.OnTick(Tick::Recorded, t, 7 + 3);
  }
  EXPECT_DOUBLE_EQ(h.SamplesPerSecond(), 10.0);
  h.OnTick(Tick::NoSample, t + 900, 7 + 3 + 19);
  EXPECT_EQ(h.Retried(), 22u);
  EXPECT_EQ(h.Lost(), 1u);
  EXPECT_EQ(h.PanelText(), "10.0/s, 22 retried, 1 lost");
}

TEST(LoggingHealth, NoTimeNoRate) {
  LoggingHealth h(500, 0);
  EXPECT_EQ(h.PanelText(), "0.0/s, 0 retried, 0 lost");
  h.OnTick(Tick::Live, 500, 0);
  EXPECT_DOUBLE_EQ(h.SamplesPerSecond(), 0.0);
  // A clock that seems to go back does not make the span negative.
  h.OnTick(Tick::Live, 400, 0);
  EXPECT_DOUBLE_EQ(h.SamplesPerSecond(), 0.0);
}

}  // namespace
}  // namespace orv
