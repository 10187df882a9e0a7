// The measurement run against the simulated ECU on a fake clock: the exact requests, the ECU
// time with its wrap and stall rules, the live buffer and the recording file.

#include "measure/measurerun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "ecusim/ecumodel.h"
#include "ecusim/parameters.h"
#include "ecusim/sim_line.h"
#include "ecusim/simportdriver.h"
#include "file_mode.h"
#include "link/exchange.h"
#include "measure/file_bytes.h"
#include "measure/recordingjournal.h"
#include "recorders.h"
#include "temp_dir.h"

namespace orv {
namespace {

using test::FileBytes;

namespace addr = sim::addr;

// A channel of kind 2 with only the address and the shift set. The run's value is the word divided
// by 2^shift; with shift 1 the word is halved, as SampleRequestAndConvertedWords checks.
TDataClass Word(std::int32_t address, std::int32_t shift = 0) {
  TDataClass p;
  p.Name = "p";
  p.Address = address;
  p.Kind = 2;
  p.Shift = shift;
  return p;
}

// The first five bytes of a request, which the tests compare: the command, the slot and the two
// address bytes. The request must hold at least five bytes.
std::vector<std::uint8_t> Head5(const std::vector<std::uint8_t>& request) {
  return {request.begin(), request.begin() + 5};
}

// A run on a fake clock against the ECU model through the simulated port. Members are built in
// declaration order. The clock must come before the ECU and the port that take it, and `dir`
// before `run`, whose temporary file lies in it.
struct SimRun {
  FakeClock clock;
  sim::EcuModel ecu{clock};
  sim::SimulatedPortDriver port{clock, ecu, 1};
  RecordingMessageBoxes boxes;
  Exchange exchange{boxes};
  test::TempDir dir;
  MeasureRun run;

  // Builds the run with its temporary file in the test's own folder, then opens the simulated port
  // on COM1 for the exchange. A limit address of 0 is the default.
  explicit SimRun(std::vector<TDataClass> channels, std::int32_t limitAddress = 0)
      : run(exchange, std::move(channels), limitAddress, dir.path() / "temp.dat") {
    test::OpenOnCom1(port, exchange);
  }
  // Moves the fake clock on by `ms` before the tick, so the ECU's counter has advanced by then. A
  // `limitMinutes` of 0 sets no time limit.
  MeasureRun::Tick TickAfter(std::uint64_t ms, int limitMinutes = 0) {
    clock.Advance(ms);
    return run.OnTick(kUnitsMetric, limitMinutes);
  }
  // The size on disk, read while the run may still hold the file open.
  std::uintmax_t TempSize() const { return std::filesystem::file_size(run.TempFile()); }
};

// Day in two digits, English month abbreviation, hour and minute. Seconds and milliseconds are
// dropped, not rounded: 09:00:59.999 gives "09-00".
TEST(MeasurementFileName, DayMonthHourMinute) {
  struct Case {
    LocalDateTime t;
    const char* name;
  };
  const Case cases[] = {{{2026, 12, 8, 21, 45, 30, 0}, "08_Dec_21-45"},
                        {{2026, 1, 1, 0, 5, 0, 0}, "01_Jan_00-05"},
                        {{2026, 5, 31, 9, 0, 59, 999}, "31_May_09-00"},
                        {{2026, 9, 15, 23, 59, 0, 0}, "15_Sep_23-59"}};
  for (const auto& c : cases)
    EXPECT_EQ(CreateFileName(c.t), c.name);
}

// Characters a file name cannot hold are dropped, as is a trailing dot ("de/c:*?" gives "dec").
// Bytes above 0x7F are kept. When nothing is left ("..."), the month number 12 takes the name's
// place.
TEST(MeasurementFileName, TheLocalesMonthNameMadeSafeForAFileName) {
  const LocalDateTime t{2026, 12, 8, 21, 45, 0, 0};
  struct Case {
    std::string december;
    const char* name;
  };
  const Case cases[] = {{"Dez", "08_Dez_21-45"},
                        {"d\xE9"
                         "c.",
                         "08_d\xE9"
                         "c_21-45"},  // Windows-1252 "déc."
                        {"de/c:*?", "08_dec_21-45"},
                        {"...", "08_12_21-45"}};
  for (const auto& c : cases) {
    // A fresh copy for each case, so only December differs from the English names.
    MonthNames months = EnglishMonthNames();
    months[11] = c.december;
    EXPECT_EQ(CreateFileName(t, months), c.name) << c.december;
  }
}

TEST(MeasurementFileName, ProposalFollowsTheNamingSetting) {
  Settings s = DefaultSettings();
  s.lastFileName = "/home/u/run1.dat";
  const LocalDateTime now{2026, 12, 8, 21, 45, 0, 0};
  struct Case {
    int naming;
    std::string name;
  };
  // Naming 0 proposes the last file name again, 1 the date name, and 2 or an unknown value (-1)
  // proposes nothing.
  const Case cases[] = {{0, "/home/u/run1.dat"}, {1, "08_Dec_21-45"}, {2, ""}, {-1, ""}};
  for (const auto& c : cases) {
    s.fileNaming = c.naming;
    EXPECT_EQ(ProposeFileName(s, now), c.name) << c.naming;
  }
}

TEST(MeasurementTimer, IntervalLeavesFiveMsForTheExchange) {
  Settings s = DefaultSettings();
  // The timer fires 5 ms before each sample is due. For example, index 3 gives 45 ms from a 50 ms
  // rate.
  for (std::size_t i = 0; i < kSampleRatesMs.size(); ++i) {
    s.sampleRateIndex = static_cast<std::int32_t>(i);
    EXPECT_EQ(MeasureTimerIntervalMs(s), kSampleRatesMs[i] - 5) << i;
  }
  s.sampleRateIndex = 3;
  EXPECT_EQ(MeasureTimerIntervalMs(s), 45);
}

TEST(MeasurementEcuTime, StepWrapsAtTheCounterPeriod) {
  struct Case {
    double previous, current, step;
  };
  // The counter wraps at 225.085 s, so a step back adds a period. For example, 200.0 to 1.0 gives
  // 225.085 - 200 + 1 = 26.085. An equal stamp counts as a whole period, never as 0.
  const Case cases[] = {{200.0, 1.0, 26.085},  // wrapped
                        {1.0, 1.05, 0.05},     // normal
                        {0.0, 0.005, 0.005},   // from the reset
                        {225.08, 0.0, 0.005},  // last unit before the wrap
                        {3.0, 3.0, 225.085}};  // not later: counts as a full period
  for (const auto& c : cases)
    EXPECT_NEAR(EcuTimeStep(c.previous, c.current), c.step, 1e-9) << c.previous << " " << c.current;
}

TEST(MeasurementChannels, SlotRequestsAreExact) {
  SimRun r({Word(addr::kIdleSpeedSetpoint), Word(0x12345678), Word(addr::kVehicleSpeedLimit)});
  r.exchange.ResendChannels = true;
  ASSERT_TRUE(r.run.SetupChannels());
  // Every request is command 0x85, then the slot, then the address low byte first. Slot 0 takes a
  // fixed word ahead of the channels, which fill slots 1 to 3.
  const std::vector<std::vector<std::uint8_t>> want = {
      {0x09, 0x85, 0x00, 0xB0, 0xF6},
      {0x09, 0x85, 0x01, addr::kIdleSpeedSetpoint & 0xFF, addr::kIdleSpeedSetpoint >> 8},
      {0x09, 0x85, 0x02, 0x78, 0x56},  // only the low 16 bits of the address
      {0x09, 0x85, 0x03, addr::kVehicleSpeedLimit & 0xFF, addr::kVehicleSpeedLimit >> 8}};
  ASSERT_EQ(r.port.Requests().size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(Head5(r.port.Requests()[i]), want[i]);
  // The ECU holds the truncated 0x5678, not the full address.
  EXPECT_EQ(r.ecu.SlotAddress(2), 0x5678);
  // A successful setup clears the resend mark.
  EXPECT_FALSE(r.exchange.ResendChannels);
}

TEST(MeasurementChannels, LimitationMarkNamesTheLastMatchingChannel) {
  constexpr std::int32_t kLimit = addr::kTorqueLimitation;
  struct Case {
    std::vector<TDataClass> channels;
    LimitationMark mark;
  };
  // With the limit address twice, the mark names the later index 2. With no match it becomes
  // {false, -1}.
  const Case cases[] = {
      {{Word(addr::kEngineSpeed), Word(kLimit)}, {true, 1}},
      {{Word(kLimit), Word(addr::kEngineSpeed), Word(kLimit)}, {true, 2}},
      {{Word(addr::kEngineSpeed)}, {false, -1}},
  };
  for (const auto& c : cases) {
    SimRun r(c.channels, kLimit);
    // The stale mark is overwritten in every case, including the one with no match.
    LimitationMark mark{true, 7};  // left over from an earlier setup
    ASSERT_TRUE(SetChannels(r.exchange, c.channels, kLimit, mark));
    EXPECT_EQ(mark.present, c.mark.present);
    EXPECT_EQ(mark.index, c.mark.index);
  }
}

TEST(MeasurementChannels, FailedSlotStopsTheSetupAndKeepsTheResendMark) {
  SimRun r({Word(addr::kEngineSpeed), Word(addr::kPedal)});
  r.exchange.ResendChannels = true;
  sim::Faults drop;
  drop.dropReplies = true;
  r.ecu.SetFaults(drop);
  // Replies are dropped from the first request on, so the setup ends at slot 0 and never asks for
  // a later slot. The resend mark stays set so a later tick tries the setup again.
  EXPECT_FALSE(r.run.SetupChannels());
  EXPECT_FALSE(r.run.ChannelsReady());
  EXPECT_TRUE(r.exchange.ResendChannels);
  for (const auto& req : r.port.Requests())
    EXPECT_EQ(req[2], 0x00) << "no slot after slot 0";
}

TEST(MeasurementTick, SampleRequestAndConvertedWords) {
  SimRun r({Word(addr::kIdleSpeedSetpoint), Word(addr::kVehicleSpeedLimit, 1)});
  ASSERT_TRUE(r.run.SetupChannels());
  // Cleared after the setup, so only the tick's own requests are counted: one sample request with
  // no slot programming.
  r.port.ClearRequests();
  EXPECT_EQ(r.TickAfter(45), MeasureRun::Tick::Live);
  ASSERT_EQ(r.port.Requests().size(), 1u);
  EXPECT_EQ(Head5(r.port.Requests()[0]), (std::vector<std::uint8_t>{0x09, 0x84, 0x00, 0x00, 0x0F}));
  ASSERT_EQ(r.run.Words().size(), 2u);
  EXPECT_EQ(r.run.Words()[0], r.ecu.LiveWord(addr::kIdleSpeedSetpoint));
  EXPECT_EQ(r.run.Words()[1], r.ecu.LiveWord(addr::kVehicleSpeedLimit));
  EXPECT_DOUBLE_EQ(r.run.Values()[0], r.ecu.LiveWord(addr::kIdleSpeedSetpoint));
  EXPECT_DOUBLE_EQ(r.run.Values()[1], r.ecu.LiveWord(addr::kVehicleSpeedLimit) / 2.0);
  // The ECU time is the counter in 5 ms units.
  EXPECT_NEAR(r.run.EcuTime(), r.ecu.TimeCounter() * 0.005, 1e-9);
}

// A standing ECU clock: the samples are ignored; the first moving stamp resets the time to 0,
// asks for the channels again and is ignored too; the next tick programs the slots first.
TEST(MeasurementTick, StalledTimeIgnoresSamplesAndResetsTheChannels) {
  SimRun r({Word(addr::kEngineSpeed)});
  ASSERT_TRUE(r.run.SetupChannels());
  ASSERT_EQ(r.TickAfter(45), MeasureRun::Tick::Live);
  sim::Faults frozen;
  frozen.freezeTime = true;
  r.ecu.SetFaults(frozen);  // the counter stands at the stamp just read
  // Both ticks are ignored: the stall lasts as long as the counter stands.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(r.TickAfter(45), MeasureRun::Tick::Ignored) << i;
    EXPECT_TRUE(r.run.Stalled());
  }
  // The ignored ticks add nothing to the live buffer.
  EXPECT_EQ(r.run.BufferedSamples(), 1u);

  r.ecu.SetFaults({});
  EXPECT_EQ(r.TickAfter(45), MeasureRun::Tick::Ignored);
  EXPECT_FALSE(r.run.Stalled());
  EXPECT_EQ(r.run.EcuTime(), 0.0);
  EXPECT_TRUE(r.exchange.ResendChannels);
  EXPECT_EQ(r.run.BufferedSamples(), 1u);

  r.port.ClearRequests();
  EXPECT_EQ(r.TickAfter(45), MeasureRun::Tick::Live);
  ASSERT_EQ(r.port.Requests().size(), 3u);  // slot 0, slot 1, then the sample
  EXPECT_EQ(r.port.Requests()[0][1], 0x85);
  EXPECT_EQ(r.port.Requests()[2][1], 0x84);
  EXPECT_FALSE(r.exchange.ResendChannels);
  // Only this tick adds the second sample.
  EXPECT_EQ(r.run.BufferedSamples(), 2u);
}

// The ECU time counter itself as channel 0 tells the samples apart.
TEST(MeasurementLiveBuffer, KeepsTheLatest499Samples) {
  SimRun r({Word(addr::kTimeCounter), Word(addr::kVehicleSpeedLimit)});
  ASSERT_TRUE(r.run.SetupChannels());
  std::vector<std::uint16_t> seen;
  for (int i = 0; i < 600; ++i) {
    // Each tick gives a new counter word in channel 0, so `seen` tells which sample is which.
    ASSERT_EQ(r.TickAfter(45), MeasureRun::Tick::Live) << i;
    seen.push_back(r.run.Words()[0]);
    // The position counts words, two per sample, up to 998 = 499 × 2, and stays there once the
    // buffer is full.
    EXPECT_EQ(r.run.BufferPosition(), i < 499 ? 2u * (i + 1) : 998u) << i;
  }
  ASSERT_EQ(r.run.BufferedSamples(), 499u);
  for (std::size_t j = 0; j < 499; ++j) {
    // After 600 samples the oldest kept is sample 101, so buffer index j holds seen[101 + j].
    EXPECT_EQ(r.run.BufferedWord(0, j), seen[600 - 499 + j]) << j;
    EXPECT_EQ(r.run.BufferedWord(1, j), r.ecu.LiveWord(addr::kVehicleSpeedLimit)) << j;
  }
  // Reads past the kept samples or the channels give 0 rather than failing.
  EXPECT_EQ(r.run.BufferedWord(0, 499), 0u);  // outside
  EXPECT_EQ(r.run.BufferedWord(2, 0), 0u);    // no such channel

  // Saved as sample records: per sample both channels' words, low byte first.
  const std::vector<std::uint8_t> records = r.run.BufferRecords();
  // 499 samples × 2 channels × 2 bytes = 1996 bytes.
  ASSERT_EQ(records.size(), 499u * 2 * 2);
  for (std::size_t j : {std::size_t{0}, std::size_t{250}, std::size_t{498}})
    for (std::size_t c = 0; c < 2; ++c) {
      const std::size_t at = (j * 2 + c) * 2;
      EXPECT_EQ(records[at] | (records[at + 1] << 8), r.run.BufferedWord(c, j)) << j << " " << c;
    }
  EXPECT_DOUBLE_EQ(r.run.BufferKBytes(), (998.0 * 2 + 391) * 0.001);

  // A frozen buffer still takes the tick's sample (LiveFrozen) but keeps its newest entry as the
  // last sample before the freeze.
  r.run.SetBufferFrozen(true);
  EXPECT_EQ(r.TickAfter(45), MeasureRun::Tick::LiveFrozen);
  EXPECT_EQ(r.run.BufferedWord(0, 498), seen.back());
}

TEST(MeasurementRecording, EverySampleIsInTheFileWhenItsTickEnds) {
  SimRun r({Word(addr::kTimeCounter), Word(addr::kIdleSpeedSetpoint), Word(addr::kPedal)});
  ASSERT_TRUE(r.run.SetupChannels());
  ASSERT_EQ(r.TickAfter(45), MeasureRun::Tick::Live);
  ASSERT_TRUE(r.run.StartRecording());
  // A second start while recording is refused.
  EXPECT_FALSE(r.run.StartRecording());
  std::vector<std::uint8_t> want;
  for (int i = 1; i <= 100; ++i) {
    ASSERT_EQ(r.TickAfter(45), MeasureRun::Tick::Recorded) << i;
    for (std::uint16_t w : r.run.Words()) {
      want.push_back(static_cast<std::uint8_t>(w & 0xFF));
      want.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    // Read while the file is still open: nothing waits in a buffer of ours.
    ASSERT_EQ(r.TempSize(), 6u * i) << i;
  }
  EXPECT_EQ(FileBytes(r.run.TempFile()), want);
  EXPECT_EQ(r.run.SampleCount(), 100u);
  EXPECT_NEAR(r.run.RecordedKBytes(), 0.991, 1e-9);
  EXPECT_EQ(r.run.BufferedSamples(), 1u);  // recorded samples stay out of the live buffer

  EXPECT_TRUE(r.run.StopRecording());
  EXPECT_EQ(r.run.SampleCount(), 100u);  // kept for the save
  EXPECT_EQ(r.TickAfter(45), MeasureRun::Tick::Live);
  // After the stop, ticks are live again and the file keeps its 600 bytes.
  EXPECT_EQ(r.TempSize(), 600u);
  r.run.ClearRecording();
  EXPECT_EQ(r.run.SampleCount(), 0u);
  // ClearRecording zeroes both the count and the elapsed time.
  EXPECT_EQ(r.run.Elapsed(), 0.0);
}

TEST(MeasurementRecording, ElapsedCrossesTheCounterWrap) {
  SimRun r({Word(addr::kEngineSpeed)});
  ASSERT_TRUE(r.run.SetupChannels());
  r.clock.Advance(200000);
  // After 200 000 ms the counter stands near 200 s, 25 s before its wrap.
  ASSERT_EQ(r.TickAfter(0), MeasureRun::Tick::Live);
  const double before = r.run.EcuTime();
  ASSERT_NEAR(before, 200.0, 0.1);
  ASSERT_TRUE(r.run.StartRecording());
  ASSERT_EQ(r.TickAfter(26085), MeasureRun::Tick::Recorded);
  // The counter has wrapped, so EcuTime is about 200 + 26.085 - 225.085 = 1.0. Elapsed adds the
  // wrapped step: 225.085 - 200 + 1.0 = 26.085.
  EXPECT_NEAR(r.run.EcuTime(), before + 26.085 - 225.085, 1e-6);
  EXPECT_NEAR(r.run.Elapsed(), 225.085 - before + r.run.EcuTime(), 1e-9);
  EXPECT_NEAR(r.run.Elapsed(), 26.085, 1e-6);
}

TEST(MeasurementRecording, TimeLimitEndsTheRecordingBeforeTheSampleBeyondIt) {
  SimRun r({Word(addr::kEngineSpeed), Word(addr::kPedal)});
  ASSERT_TRUE(r.run.SetupChannels());
  ASSERT_EQ(r.TickAfter(45), MeasureRun::Tick::Live);
  ASSERT_TRUE(r.run.StartRecording());
  // Each tick is 9 s, so six samples span 54 s, under the one-minute limit.
  for (int i = 1; i <= 6; ++i)
    ASSERT_EQ(r.TickAfter(9000, 1), MeasureRun::Tick::Recorded) << i;
  EXPECT_LT(r.run.Elapsed(), 60.0);
  // The seventh sample would lie at 63 s: the run stops and writes nothing for it, so the file
  // keeps 6 samples × 2 channels × 2 bytes = 24 bytes.
  EXPECT_EQ(r.TickAfter(9000, 1), MeasureRun::Tick::TimeLimit);
  EXPECT_FALSE(r.run.Recording());
  EXPECT_GT(r.run.Elapsed(), 60.0);
  EXPECT_EQ(r.run.SampleCount(), 6u);
  EXPECT_EQ(r.TempSize(), 6u * 4u);
  // No limit: the same recording would go on.
  ASSERT_TRUE(r.run.StartRecording());
  // With a limit of 0, none of eight further 9 s ticks ends the recording.
  for (int i = 1; i <= 8; ++i)
    EXPECT_EQ(r.TickAfter(9000, 0), MeasureRun::Tick::Recorded) << i;
}

TEST(MeasurementRecording, LostLinkLosesNoSampleAlreadyTaken) {
  SimRun r({Word(addr::kTimeCounter), Word(addr::kEngineSpeed)});
  ASSERT_TRUE(r.run.SetupChannels());
  ASSERT_EQ(r.TickAfter(45), MeasureRun::Tick::Live);
  ASSERT_TRUE(r.run.StartRecording());
  for (int i = 0; i < 5; ++i)
    ASSERT_EQ(r.TickAfter(45), MeasureRun::Tick::Recorded);
  const auto taken = FileBytes(r.run.TempFile());
  // 5 samples × 2 channels × 2 bytes.
  ASSERT_EQ(taken.size(), 20u);

  sim::Faults drop;
  drop.dropReplies = true;
  r.ecu.SetFaults(drop);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(r.TickAfter(45), MeasureRun::Tick::NoSample);
  EXPECT_TRUE(r.run.Recording());
  EXPECT_EQ(FileBytes(r.run.TempFile()), taken);
  EXPECT_EQ(r.run.SampleCount(), 5u);

  // The link comes back: that sample is not used, the next tick programs the slots again and
  // the recording goes on behind what it had.
  r.ecu.SetFaults({});
  EXPECT_EQ(r.TickAfter(45), MeasureRun::Tick::Ignored);
  EXPECT_EQ(r.TickAfter(45), MeasureRun::Tick::Recorded);
  const auto now = FileBytes(r.run.TempFile());
  // One more 4-byte sample is appended behind the 20 kept bytes.
  ASSERT_EQ(now.size(), 24u);
  EXPECT_TRUE(std::equal(taken.begin(), taken.end(), now.begin()));
  EXPECT_EQ(r.run.SampleCount(), 6u);
}

TEST(MeasurementRecording, UnwritableTemporaryFileKeepsTheRunLive) {
  SimRun r({Word(addr::kEngineSpeed)});
  // A directory where the temporary file should be makes opening it fail.
  std::filesystem::create_directories(r.run.TempFile());  // a folder where the file should be
  EXPECT_FALSE(r.run.StartRecording());
  EXPECT_FALSE(r.run.Recording());
  ASSERT_TRUE(r.run.SetupChannels());
  // The failed start does not stop setup or live ticks.
  EXPECT_EQ(r.TickAfter(45), MeasureRun::Tick::Live);
}

// The recording's temporary file and its journal hold the user's data until it is saved: they
// get 0666 less the user's umask like every file the user keeps.
TEST(MeasurementRecording, TemporaryFileAndJournalFollowTheUmask) {
  struct Case {
    mode_t umask;
    int mode;
  };
  // Each mode is 0666 with the umask bits cleared. For example, 0666 & ~022 = 0644.
  for (const Case c : {Case{077, 0600}, Case{022, 0644}, Case{002, 0664}}) {
    SCOPED_TRACE(c.umask);
    // Set before the run is built, so both files are created under this umask.
    const test::ScopedUmask umask(c.umask);
    SimRun r({Word(addr::kEngineSpeed)});
    ASSERT_TRUE(r.run.SetupChannels());
    ASSERT_TRUE(r.run.StartRecording());
    EXPECT_EQ(test::PermissionsOf(r.run.TempFile()), c.mode);
    EXPECT_EQ(test::PermissionsOf(JournalPathFor(r.run.TempFile())), c.mode);
  }
}

}  // namespace
}  // namespace orv
