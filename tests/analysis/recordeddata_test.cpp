/*
 * Tests opening a recording into a RecordedData, filling its per-channel plot columns with
 * CalcDatMassiv, working out time ticks and renaming the recording's file. Each fixture test
 * writes a DatFixture into a temporary folder and opens it with OpenRecording. It then moves the
 * view window or the layout, recomputes, and compares the columns with worked numbers or with a
 * loop that visits every sample. RecordingMessageBoxes keeps every message box and question, so a
 * test can require exactly one report on failure and none on success. OpenRecording has to succeed
 * first, because CalcDatMassiv and RenameRecording work from the header and view it fills in.
 */
#include "analysis/recordeddata.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <random>

#include "analysis/samplereader.h"
#include "measure/datalog_fixture.h"
#include "recorders.h"
#include "temp_dir.h"

namespace orv {
namespace {

using test::DatFixture;

// Truncating matters: when a test rewrites an opened file with a shorter fixture, no old bytes may
// remain past the new end.
void WriteAll(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Only the plot's two edges are set. For example, Layout(40, 840) over 100 samples gives a
// SamplesPerPixel of 0.125 in the sparse test, which is 100 samples over 800 columns.
ChartLayout Layout(int plotLeft, int plotRight) {
  ChartLayout l;
  l.PlotLeft = plotLeft;
  l.PlotRight = plotRight;
  return l;
}

// A recording of `samples` samples, 10 ms apart: channel 0 (2 fraction bits) shows the sample
// number, channel 1 (signed) shows minus the sample number.
DatFixture Counting(int samples) {
  // Channel 0 stores i * 4 and has 2 fraction bits, so it reads back as i. Channel 1 stores -i
  // wrapped to 16 bits, and as a signed channel it reads back as -i. With 10 ms per sample the
  // duration in milliseconds is samples * 10, for example 1230 for 123 samples.
  DatFixture f;
  f.sampleCount = samples;
  f.durationMs = static_cast<std::uint32_t>(samples) * 10;
  f.samples.clear();
  for (int i = 0; i < samples; ++i) {
    f.samples.push_back(static_cast<std::uint16_t>(i * 4));
    f.samples.push_back(static_cast<std::uint16_t>(-i));
  }
  return f;
}

// The column fill as the loop over every sample of the window does it.
std::vector<float> ReferenceColumns(const DatFixture& f, const RecordedView& v, int filled) {
  // Every column starts without a value. The loop lets a later sample overwrite an earlier one in
  // the same column, so each column ends up with the last sample whose x falls into it. For
  // example, at SamplesPerPixel 2 the steps are 0.5 apart, so samples 0 and 1 land in column 0 and
  // only sample 1 is kept.
  std::vector<float> cells(static_cast<std::size_t>(filled), kNoValue);
  double x = 0;
  // The window bounds and SamplesPerPixel come from the view after CalcDatMassiv has run. The
  // reference therefore checks how the columns are filled, not how the window was chosen.
  for (std::int64_t s = v.FirstSample; s < v.LastSample; ++s) {
    const auto column = static_cast<std::int64_t>(x);
    if (column < filled)
      cells[static_cast<std::size_t>(column)] = static_cast<float>(ConvertValue(
          f.channels[0], f.samples[static_cast<std::size_t>(s) * f.channels.size()], kUnitsMetric));
    x += 1.0 / static_cast<double>(v.SamplesPerPixel);
  }
  return cells;
}

// Every test gets a fresh temporary folder, message-box recorder and RecordedData, so nothing
// carries over between tests.
class RecordedSetTest : public ::testing::Test {
 protected:
  std::filesystem::path Write(const DatFixture& f, const std::string& name = "run.dat") {
    const auto p = dir.path() / name;
    WriteAll(p, f.Build());
    return p;
  }

  test::TempDir dir;
  RecordingMessageBoxes boxes;
  RecordedData data;
};

TEST_F(RecordedSetTest, EveryVersionOpensAndShowsItsSamples) {
  // Format versions 10 through 14 must all open with the same two default samples and show them
  // the same way.
  for (int version = 10; version <= 14; ++version) {
    SCOPED_TRACE(version);
    DatFixture f;  // two samples: 3200/0xFFFF, 3204/90
    f.version = version;
    const auto path = Write(f, "v" + std::to_string(version) + ".dat");
    RecordedData d;
    ASSERT_TRUE(OpenRecording(path, d, boxes));
    EXPECT_EQ(d.header.FormatVersion, version);
    EXPECT_EQ(d.header.FileName, path);
    EXPECT_EQ(d.fileTitle, path.filename().string());
    // Opening sets the window to the whole recording, from 0 to the header's duration.
    EXPECT_EQ(d.view.TimeStart, 0.0f);
    EXPECT_EQ(d.view.TimeEnd, static_cast<float>(d.header.Duration));
    for (const auto& cells : d.view.DatMassiv) {
      // Before any computation, every channel already has kMaxPlotColumns columns, all without a
      // value.
      ASSERT_EQ(cells.size(), static_cast<std::size_t>(kMaxPlotColumns));
      EXPECT_EQ(cells[0], kNoValue);
    }
    ASSERT_TRUE(CalcDatMassiv(d, Layout(40, 42), kUnitsMetric, boxes));
    // The default samples give 3200 / 4 = 800 and 3204 / 4 = 801 on channel 0. On channel 1 the
    // signed word 0xFFFF is -1, followed by 90. Channel 2 receives nothing.
    EXPECT_EQ(d.view.DatMassiv[0][0], 800.0f);
    EXPECT_EQ(d.view.DatMassiv[0][1], 801.0f);
    EXPECT_EQ(d.view.DatMassiv[1][0], -1.0f);
    EXPECT_EQ(d.view.DatMassiv[1][1], 90.0f);
    EXPECT_EQ(d.view.DatMassiv[2][0], kNoValue);
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(RecordedSetTest, RefusedFileChangesNothing) {
  // A good file is opened first, so the test can show that the failed open leaves the earlier
  // header and title untouched.
  ASSERT_TRUE(OpenRecording(Write(DatFixture{}), data, boxes));
  const RecordedHeader before = data.header;
  auto bytes = DatFixture{}.Build();
  // Changing the first byte spoils the file's identifying start, so opening must refuse it with
  // one read-error box.
  bytes[0] = 'X';
  const auto bad = dir.path() / "bad.dat";
  WriteAll(bad, bytes);
  EXPECT_FALSE(OpenRecording(bad, data, boxes));
  EXPECT_EQ(data.header, before);
  EXPECT_EQ(data.fileTitle, "run.dat");
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].body, "This is not a file of data!");
  EXPECT_EQ(boxes.boxes[0].caption, "Data read error.");
}

TEST(TimeTicks, StepsAlignmentAndCount) {
  struct Case {
    float start, end;
    double step;
    float alignedStart, count;
  };
  // Each case gives a window, the step ComputeTimeTicks must choose for 800 pixels, the start
  // rounded down to that step, and the number of step intervals. For example, 12.34..20 with step
  // 0.5 aligns to 12 and counts (20 - 12) / 0.5 = 16. Likewise 3.7..9.7 with step 0.2 aligns to
  // 3.6 and counts 30.5.
  const Case cases[] = {
      {0, 100, 10, 0, 10},       {0, 37, 37 * (1.0 / 30), 0, 30},
      {0, 10, 0.5, 0, 20},       {0, 4, 0.1, 0, 40},
      {12.34f, 20, 0.5, 12, 16}, {0, 25, 1, 0, 25},
      {0, 60, 6, 0, 10},         {0, 7, 0.2, 0, 35},
      {0, 3, 0.05, 0, 60},       {0, 1, 0.02, 0, 50},
      {0, 0.3f, 0.01, 0, 30},    {3.7f, 9.7f, 0.2, 3.6f, 30.5f},
      {5, 5, 0.01, 5, 1},  // an empty window still has one tick interval
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
    const TimeTicks t = ComputeTimeTicks(c.start, c.end, 800);
    // The step is compared exactly, so it must be chosen as these exact doubles and not merely
    // come close to them.
    EXPECT_EQ(t.TickStep, c.step);
    EXPECT_FLOAT_EQ(t.TimeStart, c.alignedStart);
    EXPECT_FLOAT_EQ(t.TickCount, c.count);
    // The pixel width of a tick interval is the plot's 800 pixels divided by the tick count,
    // fractional counts included.
    EXPECT_FLOAT_EQ(t.TickPx, 800.0f / t.TickCount);
  }
}

TEST_F(RecordedSetTest, SparseSamplesFillEveryEighthColumn) {
  ASSERT_TRUE(OpenRecording(Write(Counting(100)), data, boxes));
  ASSERT_TRUE(CalcDatMassiv(data, Layout(40, 840), kUnitsMetric, boxes));
  EXPECT_EQ(data.view.FirstSample, 0);
  EXPECT_EQ(data.view.LastSample, 100);
  // 100 samples over 800 columns is 0.125 samples per pixel, so sample k lands in column 8k and
  // the seven columns after it stay empty. Columns from 800 on get no sample at all.
  EXPECT_FLOAT_EQ(data.view.SamplesPerPixel, 0.125f);
  for (int j = 0; j < kMaxPlotColumns; ++j) {
    const float want = (j % 8 == 0 && j < 800) ? static_cast<float>(j / 8) : kNoValue;
    ASSERT_EQ(data.view.DatMassiv[0][static_cast<std::size_t>(j)], want) << j;
  }
}

TEST_F(RecordedSetTest, WordsConvertByTheirChannel) {
  struct Case {
    bool isSigned;
    int units;
    std::uint16_t word;
    float want;
  };
  // 0xFFFF unsigned is 65535, the same as a column without a sample.
  const Case cases[] = {{false, kUnitsMetric, 0xFFFF, 65535.0f},
                        {true, kUnitsMetric, 0xFFFF, -1.0f},
                        {false, kUnitsMetric, 0x1234, 4660.0f},  // low byte first
                        {true, kUnitsAmerican, 0xFFFF, 30.2f}};
  for (const auto& c : cases) {
    DatFixture f;
    f.channels.resize(1);
    f.channels[0].Kind = 2;
    f.channels[0].Shift = 0;
    f.channels[0].Signed = c.isSigned;
    f.channels[0].Factor = 1800;
    f.channels[0].Offset = 32;
    f.sampleCount = 1;
    f.samples = {c.word};
    ASSERT_TRUE(OpenRecording(Write(f), data, boxes));
    ASSERT_TRUE(CalcDatMassiv(data, Layout(40, 140), c.units, boxes));
    EXPECT_FLOAT_EQ(data.view.DatMassiv[0][0], c.want) << c.word;
  }
}

// Many samples per column: each column shows the last of its samples, exactly where the loop
// over every sample puts it, for whole and partial windows.
TEST_F(RecordedSetTest, DenseWindowsMatchTheLoopOverEverySample) {
  // 12345 samples at 10 ms span 123.45 s. The cases cover the whole recording, parts of it, a
  // width of 50000 beyond kMaxPlotColumns, and a window of half a second.
  const DatFixture f = Counting(12345);
  struct Case {
    float start, end;
    int plotRight;
  };
  const Case cases[] = {{0, 123.45f, 140},   {0, 123.45f, 1940}, {17.3f, 80.1f, 77},
                        {0, 123.45f, 50000}, {100, 200, 940},    {3, 3.5f, 1040}};
  ASSERT_TRUE(OpenRecording(Write(f), data, boxes));
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << ".." << c.end << " right " << c.plotRight);
    data.view.TimeStart = c.start;
    data.view.TimeEnd = c.end;
    ASSERT_TRUE(CalcDatMassiv(data, Layout(40, c.plotRight), kUnitsMetric, boxes));
    // No more than kMaxPlotColumns columns can be compared, whatever the plot's right edge.
    const int filled = std::min(c.plotRight, kMaxPlotColumns);
    const auto want = ReferenceColumns(f, data.view, filled);
    for (int j = 0; j < filled; ++j)
      ASSERT_EQ(data.view.DatMassiv[0][static_cast<std::size_t>(j)],
                want[static_cast<std::size_t>(j)])
          << "column " << j;
  }
}

// The columns' samples found without adding up every step agree with adding them up, also for
// steps whose additions round (ties included) and for long windows.
TEST(LastSampleOfColumns, AgreesWithAddingEveryStep) {
  struct Case {
    std::int64_t count;
    double step;
    int columns;
  };
  // Each case is a sample count, the column step per sample, and a column count. The
  // binary-exponent steps are chosen so that repeated addition lands exactly on rounding ties.
  // LastSampleOfColumns must therefore reproduce the rounding of the running sum, not just a
  // product.
  std::vector<Case> cases = {
      {1 << 21, std::ldexp(1.0, -20) + std::ldexp(1.0, -54), 4},  // ties in [0.5, 1)
      {1 << 21, std::ldexp(1.0, -20) + std::ldexp(3.0, -54), 4},  // ties, odd increment
      {1 << 21, std::ldexp(1.0, -20) + std::ldexp(1.0, -55), 4},  // ties in [0.25, 0.5)
      // Enters [0.5, 1) on an odd significand, then ties: the first increment differs from the
      // following ones, and the last sample of column 0 depends on it.
      {1 << 21, std::ldexp(2.0 * 8590172166.0 + 1.0, -54), 4},
      {3000000, 1.0 / static_cast<double>(5263.158f), 1900},
      {100, 8.0, 800},
      {100, 0.0, 10},      // every sample in column 0
      {5, 1e300, 10},      // only the first sample fits
      {10, 1.0 / 3.0, 0},  // no columns
  };
  // The fixed seed makes the 40 random cases the same on every run. Their counts slightly exceed
  // perPixel * columns, so some samples run past the last column and must be ignored.
  std::mt19937 rng(7);
  for (int i = 0; i < 40; ++i) {
    const float perPixel = std::uniform_real_distribution<float>(0.05f, 300.0f)(rng);
    const int columns = std::uniform_int_distribution<int>(1, 2000)(rng);
    cases.push_back({static_cast<std::int64_t>(perPixel * columns) + i, 1.0 / perPixel, columns});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " step " << c.step << " columns " << c.columns);
    // A column that no sample reaches must hold -1. A negative column count gives an empty result.
    std::vector<std::int64_t> want(static_cast<std::size_t>(std::max(c.columns, 0)), -1);
    double x = 0;
    // The reference stops at the last sample or as soon as x reaches the column count. With a step
    // of 0 every sample stays in column 0 and the last one, 99, wins. With 1e300 only sample 0
    // lands before x leaves the columns.
    for (std::int64_t k = 0; k < c.count && x < c.columns; ++k, x += c.step)
      want[static_cast<std::size_t>(x)] = k;
    ASSERT_EQ(LastSampleOfColumns(c.count, c.step, c.columns), want);
  }
}

// A file that changes after opening: the ticks follow the new window, the columns stay.
TEST_F(RecordedSetTest, DamagedFileKeepsTheOldColumns) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&, const RecordedHeader&)> damage;
    bool message;
  };
  // This builds a damage action that cuts the file to a fixed size and ignores the header.
  auto truncateTo = [](std::uint64_t size) {
    return [size](const std::filesystem::path& p, const RecordedHeader&) {
      std::filesystem::resize_file(p, size);
    };
  };
  const Case cases[] = {
      {"shrank within the samples",
       [](const std::filesystem::path& p, const RecordedHeader& h) {
         // Cutting to just past sample 50's offset leaves fewer samples than the widened 1.5 s
         // window needs, so reading fails. No message is shown, because the file still looks like
         // data.
         std::filesystem::resize_file(p, h.SampleOffset(50) + 3);
       },
       false},
      {"deleted",
       [](const std::filesystem::path& p, const RecordedHeader&) { std::filesystem::remove(p); },
       false},
      {"empty", truncateTo(0), true},
      {"cut in the header", truncateTo(30), true},
      {"wrong magic",
       [](const std::filesystem::path& p, const RecordedHeader&) {
         std::fstream io(p, std::ios::in | std::ios::out | std::ios::binary);
         io.write("NotAData", 8);
       },
       true},
      {"other channel count",
       [](const std::filesystem::path& p, const RecordedHeader&) {
         // The file is replaced by a valid recording with one channel instead of two, so its
         // samples no longer match the header held in memory.
         DatFixture other = Counting(200);
         other.channels.resize(1);
         other.samples.resize(200);
         WriteAll(p, other.Build());
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.boxes.clear();
    const auto path = Write(Counting(200));
    ASSERT_TRUE(OpenRecording(path, data, boxes));
    ASSERT_TRUE(CalcDatMassiv(data, Layout(40, 440), kUnitsMetric, boxes));
    // The columns are copied before the damage, so the test can prove that a failed recompute
    // leaves them exactly as they were.
    const auto columns = data.view.DatMassiv;
    c.damage(path, data.header);
    // Samples 0..149 would be needed for 0..1.5 s, which is enough to change every one of the 400
    // columns if the read succeeded.
    data.view.TimeEnd = 1.5f;  // would put new samples into every column
    EXPECT_FALSE(CalcDatMassiv(data, Layout(40, 440), kUnitsMetric, boxes));
    // The tick step follows the new window even though the samples could not be read. For 0..1.5 s
    // the step is 0.05.
    EXPECT_EQ(data.view.TickStep, 0.05);
    EXPECT_EQ(data.view.DatMassiv, columns);
    ASSERT_EQ(boxes.boxes.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(boxes.boxes[0].body, "This is not a file of data!");
    }
  }
}

TEST_F(RecordedSetTest, ShrunkFileStillShowsTheSamplesItHolds) {
  const auto path = Write(Counting(200));
  ASSERT_TRUE(OpenRecording(path, data, boxes));
  // Cutting at sample 60's offset keeps samples 0..59 whole, which covers the 0..0.5 s window, so
  // the recompute must still succeed.
  std::filesystem::resize_file(path, data.header.SampleOffset(60));
  data.view.TimeEnd = 0.5f;  // samples 0..49
  ASSERT_TRUE(CalcDatMassiv(data, Layout(40, 90), kUnitsMetric, boxes));
  // 50 samples over 50 columns put sample k into column k.
  EXPECT_EQ(data.view.DatMassiv[0][49], 49.0f);
}

// A file cut short opens, once the user agrees, with its whole samples over their own time.
TEST_F(RecordedSetTest, CutFileOpensWithItsWholeSamples) {
  const auto path = Write(Counting(200));
  // Each sample takes 4 bytes, 2 channels of 2 bytes. Removing 80 samples and one more byte leaves
  // 119 whole samples, 0..118, and part of sample 119.
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - 4 * 80 - 1);
  // The recorder answers yes to the one question about the cut file. Without that answer the file
  // would not be opened.
  boxes.answers = {true};
  ASSERT_TRUE(OpenRecording(path, data, boxes));
  ASSERT_EQ(boxes.questions.size(), 1u);
  EXPECT_EQ(data.header.SampleCount, 119);
  EXPECT_EQ(data.header.PromisedSamples, 200);
  // The window shrinks to the whole samples' own time: 119 * 10 ms = 1.19 s. PromisedSamples keeps
  // the header's original count.
  EXPECT_FLOAT_EQ(data.view.TimeEnd, 1.19f);
  ASSERT_TRUE(CalcDatMassiv(data, Layout(40, 440), kUnitsMetric, boxes));
  EXPECT_EQ(data.view.LastSample, 119);
  const std::vector<float>& cells = data.view.DatMassiv[0];
  EXPECT_EQ(cells[0], 0.0f);
  const auto shown =
      std::find_if(cells.rbegin(), cells.rend(), [](float v) { return v != kNoValue; });
  ASSERT_NE(shown, cells.rend());
  EXPECT_EQ(*shown, 118.0f);  // the last whole sample
  EXPECT_TRUE(boxes.boxes.empty());
}

// Graph setup and margins changed since opening survive a recompute, and the samples are found
// where the file now has them even when its header changed length.
TEST_F(RecordedSetTest, RecomputeKeepsTheHeaderInMemory) {
  DatFixture f = Counting(100);
  const auto path = Write(f);
  ASSERT_TRUE(OpenRecording(path, data, boxes));
  // These edits exist only in memory. The file is then rewritten with a longer title, so its
  // header grows and its samples move further into the file.
  data.header.GraphSet.Title = "Edited";
  data.header.MarginLeftMm = 25;
  f.graphSet.Title = "A much longer title than before";
  WriteAll(path, f.Build());
  ASSERT_TRUE(CalcDatMassiv(data, Layout(40, 140), kUnitsMetric, boxes));
  EXPECT_EQ(data.header.GraphSet.Title, "Edited");
  EXPECT_EQ(data.header.MarginLeftMm, 25);
  // 100 samples over 100 columns: sample 99 has to be read from its new offset, yet the edited
  // title and margin must not be reloaded from the file.
  EXPECT_EQ(data.view.DatMassiv[0][99], 99.0f);
}

// Odd windows and widths: nothing is read or written outside the file and the columns.
TEST_F(RecordedSetTest, OddWindowsAndWidthsStayInBounds) {
  DatFixture empty;
  empty.sampleCount = 0;
  empty.samples.clear();
  // An empty recording and a 300-sample one are written once and reopened in every case, so each
  // case starts from the window that opening sets.
  const auto emptyPath = Write(empty, "empty.dat");
  const auto fullPath = Write(Counting(300), "full.dat");
  struct Case {
    const std::filesystem::path* path;
    int left, right;
    float start, end;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The cases cover an empty file, plots of zero or negative width, a width of 20000, and windows
  // that are negative, reversed, infinite, NaN or far past the end. Only the bounds are checked,
  // not the values.
  const Case cases[] = {
      {&emptyPath, 40, 840, 0, 0},   {&fullPath, 40, 40, 0, 3},
      {&fullPath, 40, 0, 0, 3},      {&fullPath, 40, -5, 0, 3},
      {&fullPath, 0, 20000, 0, 3},   {&fullPath, 40, 840, 0, 1e9f},
      {&fullPath, 40, 840, -5, 2},   {&fullPath, 40, 840, 2, 1},
      {&fullPath, 40, 840, 0, inf},  {&fullPath, 40, 840, nan, 2},
      {&fullPath, 40, 840, 2.9f, 3}, {&fullPath, 40, 840, 1e30f, 2e30f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.left << ".." << c.right << " " << c.start << ".." << c.end);
    ASSERT_TRUE(OpenRecording(*c.path, data, boxes));
    data.view.TimeStart = c.start;
    data.view.TimeEnd = c.end;
    // The result is ignored on purpose. Whether the recompute succeeds or fails, the sample range
    // and the column vectors must stay within bounds.
    CalcDatMassiv(data, Layout(c.left, c.right), kUnitsMetric, boxes);
    EXPECT_GE(data.view.FirstSample, 0);
    EXPECT_LE(data.view.LastSample, data.header.SampleCount);
    for (const auto& cells : data.view.DatMassiv)
      EXPECT_EQ(cells.size(), static_cast<std::size_t>(kMaxPlotColumns));
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(RecordedSetTest, Rename) {
  const auto other = dir.path() / "sub";
  std::filesystem::create_directories(other);
  struct Case {
    const char* name;
    std::filesystem::path target;  // relative to the folder; empty: the same path
    bool targetExists;
    bool ok;
  };
  // An empty target stands for renaming onto the file's own path. A target in a folder that does
  // not exist must fail like a target that already exists.
  const Case cases[] = {
      {"new name", "renamed.dat", false, true},
      {"same path", "", false, true},
      {"target exists", "taken.dat", true, false},
      {"another folder", "sub/moved.dat", false, true},
      {"missing folder", "nowhere/x.dat", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // run.dat is written afresh for each case, because a successful rename moves it away.
    const auto path = Write(Counting(10));
    const auto target = c.target.empty() ? path : dir.path() / c.target;
    if (c.targetExists) WriteAll(target, {1, 2, 3});
    ASSERT_TRUE(OpenRecording(path, data, boxes));
    const RenameResult r = RenameRecording(data, target);
    EXPECT_EQ(static_cast<bool>(r), c.ok);
    // The shown title stays "run.dat" after a rename; only the header's file name follows the new
    // path.
    EXPECT_EQ(data.fileTitle, "run.dat");
    if (c.ok) {
      EXPECT_EQ(data.header.FileName, target);
      EXPECT_TRUE(std::filesystem::exists(target));
      EXPECT_EQ(std::filesystem::exists(path), target == path);
      // The columns are read from the new path, so a successful rename must leave the recording
      // usable where it now lives.
      EXPECT_TRUE(CalcDatMassiv(data, Layout(40, 50), kUnitsMetric, boxes));
      EXPECT_EQ(data.view.DatMassiv[0][9], 9.0f);
    } else {
      EXPECT_EQ(data.header.FileName, path);
      EXPECT_TRUE(std::filesystem::exists(path));
      EXPECT_EQ(r.message.body, "Failed to create file: `" + target.string() + "`");
      EXPECT_EQ(r.message.caption, "Data record error.");
      EXPECT_EQ(r.message.style, MsgStyle::Error);
      if (c.targetExists) {
        // A refused rename must not touch the file already at the target; it keeps its three
        // bytes.
        EXPECT_EQ(std::filesystem::file_size(target), 3u);
      }
    }
    std::error_code ec;
    // The error_code overload lets cleanup pass quietly when a failed case left no target.
    std::filesystem::remove(target, ec);
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

// A move to another file system copies the file and removes the original.
TEST_F(RecordedSetTest, RenameAcrossFileSystems) {
  const std::filesystem::path shm = "/dev/shm";
  struct stat a {
  }, b{};
  // The test needs /dev/shm on a different device from the temporary folder. If either stat fails
  // or both sit on the same device, it is skipped.
  if (::stat(shm.c_str(), &a) != 0 || ::stat(dir.path().c_str(), &b) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second file system";
  const auto path = Write(Counting(10));
  // The process id keeps the name in the shared folder distinct for each test process.
  const auto target = shm / ("orv-rename-" + std::to_string(::getpid()) + ".dat");
  ASSERT_TRUE(OpenRecording(path, data, boxes));
  ASSERT_TRUE(RenameRecording(data, target));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(data.header.FileName, target);
  EXPECT_TRUE(CalcDatMassiv(data, Layout(40, 50), kUnitsMetric, boxes));
  EXPECT_EQ(data.view.DatMassiv[0][9], 9.0f);
  // Back again onto a name that is taken: refused, the copy stays the only one.
  WriteAll(path, {1});
  EXPECT_FALSE(RenameRecording(data, path));
  EXPECT_EQ(data.header.FileName, target);
  EXPECT_TRUE(std::filesystem::exists(target));
  std::filesystem::remove(target);
}

}  // namespace
}  // namespace orv
