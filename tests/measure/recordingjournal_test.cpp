// The journal of a recording and the recovery of a recording the program never ended.

#include "measure/recordingjournal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "ecusim/ecumodel.h"
#include "ecusim/parameters.h"
#include "ecusim/sim_line.h"
#include "ecusim/simportdriver.h"
#include "link/exchange.h"
#include "measure/datalogfile.h"
#include "measure/file_bytes.h"
#include "measure/measurerun.h"
#include "recorders.h"
#include "temp_dir.h"

namespace orv {
namespace {

using test::FileBytes;

namespace fs = std::filesystem;

// Writes `n` bytes of a counting pattern, cutting any earlier file. The tests use it for a
// temporary file of a given length, or a journal that does not decode.
void WriteBytes(const fs::path& p, std::size_t n) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  for (std::size_t i = 0; i < n; ++i)
    out.put(static_cast<char>(i));
}

// Every field is set away from its default, so equality after a round trip covers each of them.
TDataClass Channel(std::int32_t address) {
  TDataClass c;
  c.Name = "Engine speed";
  c.Label = "n";
  c.Address = address;
  c.Kind = 2;
  c.Shift = 3;
  c.Signed = true;
  c.MetricUnit = "rpm";
  c.AmericanUnit = "rpm";
  c.Factor = 1000;
  c.Offset = 7;
  return c;
}

// 15 channels, 128 errors and texts of 255 characters: the largest values.
// FieldsOutOfRangeAreRefused shows that 16 channels, 129 errors and a text of 256 are refused.
RecordingJournal FullJournal() {
  RecordingJournal j;
  j.blockVersion = 520;
  j.listKey = 0xA1B2C3D4;
  j.sampleIntervalMs = 15;
  j.start = {2026, 12, 13, 4, 5, 6, 0};
  for (int i = 0; i < 15; ++i)
    j.channels.push_back(Channel(0x10000 + i));
  j.channels[14].Name = std::string(255, 'x');
  for (int i = 0; i < 128; ++i)
    j.errors.push_back({"error " + std::to_string(i), std::string(255, 'r'), 1000 + i});
  j.graphSet.Select[3] = 1;
  j.graphSet.Scale[3] = 2.5f;
  j.graphSet.Title = "Halvo graph";
  j.graphSet.TitleLength = 12;
  return j;
}

// Two default channels with empty texts, 50 ms nominal and no errors. The offsets in
// FieldsOutOfRangeAreRefused refer to its encoding.
RecordingJournal SmallJournal() {
  RecordingJournal j;
  j.blockVersion = 520;
  j.sampleIntervalMs = 50;
  j.start = {2026, 1, 2, 3, 4, 5, 0};
  j.channels = {TDataClass{}, TDataClass{}};
  return j;
}

TEST(RecordingJournal, KeepsEveryFieldAtItsLargest) {
  const RecordingJournal j = FullJournal();
  // A round trip through the byte encoding.
  const std::optional<RecordingJournal> back = DecodeRecordingJournal(EncodeRecordingJournal(j));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->blockVersion, j.blockVersion);
  EXPECT_EQ(back->listKey, j.listKey);
  EXPECT_EQ(back->sampleIntervalMs, j.sampleIntervalMs);
  EXPECT_EQ(back->start.year, 2026);
  EXPECT_EQ(back->start.second, 6);
  EXPECT_EQ(back->channels, j.channels);
  EXPECT_EQ(back->errors, j.errors);
  EXPECT_EQ(back->graphSet.Select, j.graphSet.Select);
  EXPECT_EQ(back->graphSet.Scale, j.graphSet.Scale);
  EXPECT_EQ(back->graphSet.Title, "Halvo graph");
}

TEST(RecordingJournal, AJournalCutShortAnywhereIsRefused) {
  const std::vector<std::uint8_t> bytes = EncodeRecordingJournal(SmallJournal());
  // Every prefix, from empty to one byte short, must be refused.
  for (std::size_t n = 0; n < bytes.size(); ++n)
    EXPECT_FALSE(DecodeRecordingJournal({bytes.data(), n})) << n << " of " << bytes.size();
}

TEST(RecordingJournal, FieldsOutOfRangeAreRefused) {
  // Offsets in a journal of two channels with empty texts.
  constexpr std::size_t kMonth = 20, kCount = 25, kFirstText = 27;
  // Each of the two empty-text channels takes 29 bytes, so the error count follows at 27 + 58 =
  // 85.
  constexpr std::size_t kErrorCount = kFirstText + 2 * 29;
  struct Case {
    const char* what;
    std::size_t offset;
    std::vector<std::uint8_t> value;
  };
  // Two-byte values are low byte first: {0, 1} is 256 and {16, 0} is 16.
  const Case cases[] = {
      {"magic", 0, {'X'}},
      {"month 13", kMonth, {13}},
      {"day 0", kMonth + 1, {0}},
      {"no channel", kCount, {0, 0}},
      {"16 channels", kCount, {16, 0}},
      {"text of 256", kFirstText, {0, 1}},
      {"signed flag 2", kFirstText + 8 + 12, {2}},
      {"129 errors", kErrorCount, {129, 0}},
  };
  const std::vector<std::uint8_t> good = EncodeRecordingJournal(SmallJournal());
  ASSERT_TRUE(DecodeRecordingJournal(good));
  for (const Case& c : cases) {
    // Each case patches a fresh copy, so only one field is wrong at a time.
    std::vector<std::uint8_t> bad = good;
    for (std::size_t i = 0; i < c.value.size(); ++i)
      bad[c.offset + i] = c.value[i];
    EXPECT_FALSE(DecodeRecordingJournal(bad)) << c.what;
  }
}

TEST(RecordingJournal, InterruptedOnlyWithAJournalAndAWholeSample) {
  test::TempDir dir;
  const fs::path temp = dir.path() / "temp.dat";
  // The journal sits beside the temporary file, with ".run" in place of ".dat".
  EXPECT_EQ(JournalPathFor(temp), dir.path() / "temp.run");
  struct Case {
    const char* what;
    bool journal;
    long tempBytes;  // -1: no temporary file
    std::optional<std::uint32_t> samples;
  };
  // SmallJournal has two channels, so a sample is 4 bytes. 40 bytes hold 10 samples, 43 still 10
  // (the torn tail does not count), and 3 none.
  const Case cases[] = {
      {"no journal", false, 40, std::nullopt},  {"no temporary file", true, -1, std::nullopt},
      {"no sample yet", true, 0, std::nullopt}, {"a sample cut short", true, 3, std::nullopt},
      {"whole samples", true, 40, 10u},         {"the last one torn", true, 43, 10u},
  };
  for (const Case& c : cases) {
    // Each case starts with neither file present.
    fs::remove(temp);
    RemoveRecordingJournal(temp);
    if (c.journal) {
      ASSERT_TRUE(WriteRecordingJournal(temp, SmallJournal()));
    }
    if (c.tempBytes >= 0) WriteBytes(temp, static_cast<std::size_t>(c.tempBytes));
    const std::optional<InterruptedRecording> found = FindInterruptedRecording(temp);
    ASSERT_EQ(found.has_value(), c.samples.has_value()) << c.what;
    if (found) {
      EXPECT_EQ(found->sampleCount, *c.samples) << c.what;
      // With no measured time in the journal, the length is samples × the 50 ms nominal interval.
      EXPECT_DOUBLE_EQ(found->Seconds(), *c.samples * 0.05) << c.what;
    }
  }
  // A journal that is not one.
  WriteBytes(JournalPathFor(temp), 100);
  WriteBytes(temp, 40);
  EXPECT_FALSE(FindInterruptedRecording(temp));
}

TEST(RecordingJournal, WrittenAtStartAndRemovedWhenTheRecordingEnds) {
  FakeClock clock;
  sim::EcuModel ecu{clock};
  sim::SimulatedPortDriver port{clock, ecu, 1};
  RecordingMessageBoxes boxes;
  Exchange exchange{boxes};
  test::OpenOnCom1(port, exchange);
  test::TempDir dir;
  const fs::path temp = dir.path() / "temp.dat";
  MeasureRun run(exchange, {Channel(sim::addr::kEngineSpeed)}, 0, temp);
  ASSERT_TRUE(run.SetupChannels());

  RecordingJournal about = SmallJournal();
  // StartRecording writes the run's own channels into the journal.
  about.channels.clear();  // the run puts its own in
  ASSERT_TRUE(run.StartRecording(about));
  const std::optional<RecordingJournal> written =
      DecodeRecordingJournal(FileBytes(JournalPathFor(temp)));
  ASSERT_TRUE(written);
  EXPECT_EQ(written->channels, run.Channels());

  clock.Advance(50);
  ASSERT_EQ(run.OnTick(kUnitsMetric, 0), MeasureRun::Tick::Recorded);
  // The journal lives from the start of the recording until ClearRecording, which removes it.
  EXPECT_TRUE(FindInterruptedRecording(temp));
  run.StopRecording();
  EXPECT_TRUE(FindInterruptedRecording(temp));  // until it is saved or discarded
  run.ClearRecording();
  EXPECT_FALSE(fs::exists(JournalPathFor(temp)));
  exchange.SetPort(nullptr);
}

TEST(RecordingJournal, AJournalOfTheEarlierVersionHasNoMeasuredTime) {
  RecordingJournal j = SmallJournal();
  j.measuredSamples = 7;
  j.measuredMs = 99;
  std::vector<std::uint8_t> bytes = EncodeRecordingJournal(j);
  const std::optional<RecordingJournal> now = DecodeRecordingJournal(bytes);
  ASSERT_TRUE(now);
  EXPECT_EQ(now->measuredSamples, 7u);
  EXPECT_EQ(now->measuredMs, 99u);
  bytes.resize(bytes.size() - 8);
  bytes[7] = '1';  // "ORV-RUN1"
  const std::optional<RecordingJournal> before = DecodeRecordingJournal(bytes);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->measuredSamples, 0u);
}

// The ECU's clock runs at 20 ms a sample while the nominal interval says 50 ms: a recovered
// recording lasts what the time stamps measured, as a normal save does.
TEST(RecordingJournal, ARecoveredRecordingTakesTheMeasuredTime) {
  FakeClock clock;
  sim::EcuModel ecu{clock};
  sim::SimulatedPortDriver port{clock, ecu, 1};
  RecordingMessageBoxes boxes;
  Exchange exchange{boxes};
  test::OpenOnCom1(port, exchange);
  test::TempDir dir;
  const fs::path temp = dir.path() / "temp.dat";
  double measured = 0.0;
  {
    MeasureRun run(exchange, {Channel(sim::addr::kEngineSpeed)}, 0, temp);
    ASSERT_TRUE(run.SetupChannels());
    RecordingJournal about = SmallJournal();  // 50 ms nominal
    about.channels.clear();
    ASSERT_TRUE(run.StartRecording(about));
    for (int i = 0; i < 40; ++i) {
      // 20 ms per tick against the 50 ms the journal names.
      clock.Advance(20);
      run.OnTick(kUnitsMetric, 0);
    }
    ASSERT_GT(run.SampleCount(), 30u);
    measured = run.Elapsed();
    // The elapsed time comes from the ECU's stamps: 0.020 s for each recorded sample.
    ASSERT_NEAR(measured, run.SampleCount() * 0.020, 1e-9);
    // The run ends here without a save: the program is gone.
  }
  exchange.SetPort(nullptr);

  std::optional<InterruptedRecording> found = FindInterruptedRecording(temp);
  ASSERT_TRUE(found);
  EXPECT_NEAR(found->Seconds(), measured, 0.001);
  const fs::path file = dir.path() / "saved.dat";
  ASSERT_TRUE(WriteRecoveredDataLog(file, temp, *found, EcuSnapshot{}, 20, 10, boxes));
  const DataLogHeaderResult read = ReadDataLogHeader(file);
  ASSERT_TRUE(read);
  // The saved header takes the measured duration and a 20 ms interval, not the nominal 50 ms.
  EXPECT_NEAR(read.header->Duration, measured, 0.002);
  EXPECT_NEAR(read.header->Interval, 0.020, 0.0001);

  // Two samples more on the disk than the last time record counts (it did not reach the disk
  // before a power cut): they take the measured time per sample too.
  {
    // With one channel a sample is 2 bytes, so these 4 bytes are two samples.
    std::ofstream more(temp, std::ios::binary | std::ios::app);
    more.write("\1\2\3\4", 4);
  }
  found = FindInterruptedRecording(temp);
  ASSERT_TRUE(found);
  // The extra samples are timed at the measured rate, not at the nominal 50 ms.
  EXPECT_NEAR(found->Seconds() / found->sampleCount, 0.020, 0.0001);
}

// A process that records without end, reporting the words of every sample once the run has
// taken it, until it is killed.
[[noreturn]] void RecordUntilKilled(const fs::path& temp, int reportFd) {
  // Runs in the forked child. Each failing step ends it with `_exit` and its own code (2 to 5),
  // which skips the test framework's exit handlers in the copied process.
  FakeClock clock;
  sim::EcuModel ecu{clock};
  sim::SimulatedPortDriver port{clock, ecu, 1};
  RecordingMessageBoxes boxes;
  Exchange exchange{boxes};
  port.SetExistingPorts({1});
  port.SetPortAdr(1);
  port.SetBaudRateValue(38400);
  port.SetInputTimeout(10);
  port.PausePolling();
  if (!port.Connect()) ::_exit(2);
  exchange.SetPort(&port);
  MeasureRun run(exchange, {Channel(sim::addr::kEngineSpeed), Channel(sim::addr::kCoolantTemp)}, 0,
                 temp);
  if (!run.SetupChannels()) ::_exit(3);
  RecordingJournal about = SmallJournal();
  about.channels.clear();
  if (!run.StartRecording(about)) ::_exit(4);
  for (;;) {
    clock.Advance(50);
    // Only recorded ticks are reported, and only once OnTick has returned.
    // EverySampleIsInTheFileWhenItsTickEnds shows that the sample is in the file by then.
    if (run.OnTick(kUnitsMetric, 0) != MeasureRun::Tick::Recorded) continue;
    std::uint16_t words[2] = {run.Words()[0], run.Words()[1]};
    if (::write(reportFd, words, sizeof words) != static_cast<ssize_t>(sizeof words)) ::_exit(5);
  }
}

TEST(RecordingJournal, ARecordingKilledMidwayKeepsEverySampleTakenBeforeTheKill) {
  test::TempDir dir;
  const fs::path temp = dir.path() / "temp.dat";
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child closes its read end and never returns from RecordUntilKilled.
  if (child == 0) {
    ::close(fds[0]);
    RecordUntilKilled(temp, fds[1]);
  }
  ::close(fds[1]);

  std::vector<std::uint16_t> reported;
  std::uint16_t words[2];
  // Reads until 200 samples (400 words) are reported, or the pipe fails.
  while (reported.size() < 2 * 200 && ::read(fds[0], words, sizeof words) == sizeof words)
    reported.insert(reported.end(), words, words + 2);
  // SIGKILL ends the child at once: it cannot stop, flush or close anything.
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // What the child reported after the count above, up to the kill, was recorded as well.
  while (::read(fds[0], words, sizeof words) == sizeof words)
    reported.insert(reported.end(), words, words + 2);
  ::close(fds[0]);
  ASSERT_GE(reported.size(), 2u * 200);

  const std::optional<InterruptedRecording> found = FindInterruptedRecording(temp);
  ASSERT_TRUE(found);
  // The file may hold samples taken after the last report, but never fewer than were reported.
  ASSERT_GE(found->sampleCount, reported.size() / 2);
  RecordingMessageBoxes boxes;
  const fs::path file = dir.path() / "saved.dat";
  ASSERT_TRUE(WriteRecoveredDataLog(file, temp, *found, EcuSnapshot{}, 20, 10, boxes));
  const DataLogHeaderResult read = ReadDataLogHeader(file);
  ASSERT_TRUE(read);
  EXPECT_EQ(read.header->SampleCount, static_cast<std::int32_t>(found->sampleCount));
  EXPECT_EQ(read.header->IdentWords[0], 520);
  const std::vector<std::uint8_t> bytes = FileBytes(file);
  // Each reported word must be at FirstSampleOffset + 2 × its index, low byte first, in the order
  // reported.
  for (std::size_t i = 0; i < reported.size(); ++i) {
    const std::size_t at = read.header->FirstSampleOffset + 2 * i;
    ASSERT_LT(at + 1, bytes.size());
    ASSERT_EQ(bytes[at] | (bytes[at + 1] << 8), reported[i]) << "word " << i;
  }
}

}  // namespace
}  // namespace orv
