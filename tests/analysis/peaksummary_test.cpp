// The peaks summary and the column bands built from it, checked against the lowest and highest
// converted sample of each column worked out here sample by sample.

#include "analysis/peaks/peaksummary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <random>

#include "analysis/chartrender.h"
#include "analysis/peaks/peakcache.h"
#include "analysis/recordeddata.h"
#include "measure/datalog_fixture.h"
#include "recorders.h"
#include "recording_canvas.h"
#include "temp_dir.h"

namespace orv {
namespace {

// Replaces any earlier contents and returns the path, so a caller can write the file and keep its
// name in one expression.
std::filesystem::path WriteFile(const std::filesystem::path& path,
                                const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return path;
}

// Only the fields that steer ConvertValue are set; every channel gets the same name.
TDataClass Channel(std::int32_t kind, bool isSigned, std::int32_t shift,
                   std::uint32_t factor = 1000, std::uint32_t offset = 0) {
  TDataClass c;
  c.Name = "c";
  c.Kind = kind;
  c.Signed = isSigned;
  c.Shift = shift;
  c.Factor = factor;
  c.Offset = offset;
  return c;
}

// Every way a channel turns its word into a value.
std::vector<TDataClass> AllConversions() {
  // Every check below runs over this list, so a conversion added here is tried in every window and
  // in both unit systems.
  return {
      Channel(2, false, 2),             // unsigned word with fraction bits
      Channel(2, true, 0, 1800, 32),    // signed word, degrees
      Channel(2, true, 3, 0, 7),        // American: a constant
      Channel(1, true, 1),              // low byte of a signed word
      Channel(0, false, 3),             // a bit
      Channel(0, true, 15),             // the top bit
      Channel(0, true, 20),             // a bit above the word: set for negative words
      Channel(0, false, 20),            // ... never for unsigned ones
      Channel(5, false, 0, 2500, 100),  // any other kind is the whole word
  };
}

// Owns the temporary folder as long as the file in it, and keeps the words the file was built
// from, so the expected bands are worked out without reading the file back.
struct Recording {
  test::TempDir dir;
  std::filesystem::path path;
  RecordedHeader header;
  std::vector<std::uint16_t> words;
};

// The same seed always gives the same file, so a failing case can be rerun as it was.
void Make(Recording& r, const std::vector<TDataClass>& channels, std::int32_t samples,
          std::uint32_t seed) {
  test::DatFixture f;
  f.channels = channels;
  f.sampleCount = samples;
  f.durationMs = static_cast<std::uint32_t>(samples) * 20;
  std::mt19937 rng(seed);
  const std::uint16_t edges[] = {0, 1, 255, 256, 32767, 32768, 32769, 65534, 65535};
  f.samples.clear();
  // Widened to 64 bits before the product, so a large sample count times the channel count cannot
  // overflow an int32.
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(samples) * std::ssize(channels); ++i) {
    // About one word in seven comes from the edges list, so the zero, byte, sign and top-of-range
    // words that each conversion treats specially turn up often among the random ones.
    const std::uint32_t pick = rng();
    f.samples.push_back(pick % 7 == 0 ? edges[(pick >> 8) % std::size(edges)]
                                      : static_cast<std::uint16_t>(rng()));
  }
  // Words are kept sample by sample with the channels side by side, so the word of sample k and
  // channel c sits at k * n + c, as Expected reads it.
  r.words = f.samples;
  r.path = WriteFile(r.dir.path() / "run.dat", f.Build());
  // The header is read back from the written file, so the conversions and the sample offset are
  // the ones ColumnPeaks will see; in this void function the ASSERT ends Make early on a refusal.
  const DataLogHeaderResult h = ReadDataLogHeader(r.path);
  ASSERT_TRUE(h) << h.refusal.body;
  r.header = *h.header;
}

// any tells an empty column apart from one whose values merely equal kNoValue; a column that no
// sample reaches keeps kNoValue at both ends, which is also the fill passed to ColumnPeaks.
struct Band {
  bool any = false;
  float low = kNoValue;
  float high = kNoValue;
};

// Column of each of the window's samples as the chart places them, one addition at a time.
std::vector<std::vector<Band>> Expected(const Recording& r, std::int64_t first, std::int64_t count,
                                        double step, int columns, int units) {
  const int n = r.header.ChannelCount;
  std::vector<std::vector<Band>> bands(static_cast<std::size_t>(n),
                                       std::vector<Band>(static_cast<std::size_t>(columns)));
  double x = 0.0;
  for (std::int64_t k = 0; k < count; ++k, x += step) {
    // x only grows, so once a sample lands at or past the last column none of the later ones can
    // fit. For example, 900 samples over 400 columns give a step of about 0.444: samples 0 to 2
    // fall in column 0 and sample 3 in column 1.
    if (x >= columns) break;
    const auto col = static_cast<std::size_t>(x);
    for (int c = 0; c < n; ++c) {
      const std::uint16_t word = r.words[static_cast<std::size_t>((first + k) * n + c)];
      // Converted to float as the chart stores values; both sides only convert and compare, so the
      // checks below can demand exact equality.
      const auto v = static_cast<float>(ConvertValue(r.header.Channels[c], word, units));
      Band& b = bands[static_cast<std::size_t>(c)][col];
      if (!b.any) {
        b.any = true;
        b.low = b.high = v;
      } else {
        b.low = std::min(b.low, v);
        b.high = std::max(b.high, v);
      }
    }
  }
  return bands;
}

TEST(PeakSummary, BandsMatchEverySampleOfTheColumn) {
  Recording r;
  // 5003 = 312 * 16 + 11, so with blocks of 16 the last block holds 11 samples.
  constexpr std::int32_t kSamples = 5003;  // the last block is short
  Make(r, AllConversions(), kSamples, 7);
  SampleFile file;
  ASSERT_TRUE(file.Open(r.path));
  // The sample count derived from the header and the file's size must equal the count written, or
  // every band below would cover the wrong span.
  const PeakSource source = PeakSourceOf(r.header, file.Size());
  ASSERT_EQ(source.sampleCount, kSamples);
  // Built with blocks of 16 samples; ColumnPeaks later combines whole blocks with words read from
  // the file.
  const std::optional<PeakSummary> summary = BuildPeakSummary(file, source, 16);
  ASSERT_TRUE(summary);

  struct Window {
    std::int64_t first;
    std::int64_t count;
    int columns;
    const char* what;
  };
  const Window windows[] = {
      {0, kSamples, 3, "whole groups of blocks per column"},
      {0, kSamples, 1, "one column over everything"},
      {37, 4000, 97, "a few blocks per column, window inside a block"},
      {5, 900, 400, "fewer samples than one block per column"},
      {4990, 13, 50, "more columns than samples, up to the file's end"},
      {1000, 4003, 7, "ends with the short last block"},
  };
  for (const Window& w : windows) {
    for (int units : {kUnitsMetric, kUnitsAmerican}) {
      SCOPED_TRACE(std::string(w.what) + (units == kUnitsMetric ? " metric" : " American"));
      // Columns per sample. For example, 5003 samples over 3 columns put about 1668 samples, over
      // a hundred blocks, in each column.
      const double step = static_cast<double>(w.columns) / static_cast<double>(w.count);
      // The column ends come from the same count, step and columns that Expected uses, so both
      // sides split the window alike.
      const std::vector<std::int64_t> last = LastSampleOfColumns(w.count, step, w.columns);
      // Where the words start, how many channels a sample holds, the file's sample count and the
      // window's first sample; ColumnPeaks compares these with the summary, as
      // RefusesWhatItCannotCover shows.
      SampleLayout where{r.header.FirstSampleOffset, r.header.ChannelCount, kSamples, w.first};
      std::vector<float> low;
      std::vector<float> high;
      ASSERT_TRUE(
          ColumnPeaks(file, where, *summary, r.header.Channels, units, last, kNoValue, low, high));
      const auto expected = Expected(r, w.first, w.count, step, w.columns, units);
      for (int c = 0; c < r.header.ChannelCount; ++c)
        for (int j = 0; j < w.columns; ++j) {
          const Band& e = expected[static_cast<std::size_t>(c)][static_cast<std::size_t>(j)];
          // Results are laid out channel by channel: channel c's columns fill c * columns up to c
          // * columns + columns - 1.
          const std::size_t at = static_cast<std::size_t>(c * w.columns + j);
          ASSERT_EQ(low[at], e.low) << "channel " << c << " column " << j;
          ASSERT_EQ(high[at], e.high) << "channel " << c << " column " << j;
        }
    }
  }
}

// A file of several reading pieces (about 256 kB each), read and folded side by side by more
// than one thread where the machine has the processors; the last piece and block are short.
TEST(PeakSummary, ManyPiecesMatchEverySample) {
  Recording r;
  constexpr std::int32_t kSamples = 50'003;
  Make(r, AllConversions(), kSamples, 11);
  SampleFile file;
  ASSERT_TRUE(file.Open(r.path));
  const PeakSource source = PeakSourceOf(r.header, file.Size());
  // reported holds the last progress seen, so each report must never go back or pass the total;
  // answering true lets the build run to the end.
  std::uint64_t reported = 0;
  const std::optional<PeakSummary> summary =
      BuildPeakSummary(file, source, 16, [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_GE(done, reported);
        EXPECT_LE(done, total);
        reported = done;
        return true;
      });
  ASSERT_TRUE(summary);

  const std::pair<std::int64_t, std::int64_t> windows[] = {{0, kSamples}, {14'000, 2'000}};
  for (const auto& [first, count] : windows) {
    SCOPED_TRACE(first);
    // For the whole file this is about 71 samples, or four and a half blocks, per column; for the
    // 2000-sample window it is under three samples per column, less than one block.
    constexpr int kColumns = 700;
    const double step = static_cast<double>(kColumns) / static_cast<double>(count);
    const std::vector<std::int64_t> last = LastSampleOfColumns(count, step, kColumns);
    const SampleLayout where{r.header.FirstSampleOffset, r.header.ChannelCount, kSamples, first};
    std::vector<float> low;
    std::vector<float> high;
    ASSERT_TRUE(ColumnPeaks(file, where, *summary, r.header.Channels, kUnitsMetric, last, kNoValue,
                            low, high));
    const auto expected = Expected(r, first, count, step, kColumns, kUnitsMetric);
    for (int c = 0; c < r.header.ChannelCount; ++c)
      for (int j = 0; j < kColumns; ++j) {
        const Band& e = expected[static_cast<std::size_t>(c)][static_cast<std::size_t>(j)];
        const std::size_t at = static_cast<std::size_t>(c * kColumns + j);
        ASSERT_EQ(low[at], e.low) << "channel " << c << " column " << j;
        ASSERT_EQ(high[at], e.high) << "channel " << c << " column " << j;
      }
  }
}

TEST(PeakSummary, RefusesWhatItCannotCover) {
  Recording r;
  // Two channels and 200 samples: the summary below is built for exactly this layout and these
  // conversions.
  Make(r, {Channel(2, false, 0), Channel(2, true, 0)}, 200, 3);
  SampleFile file;
  ASSERT_TRUE(file.Open(r.path));
  const PeakSource source = PeakSourceOf(r.header, file.Size());
  const std::optional<PeakSummary> summary = BuildPeakSummary(file, source, 16);
  ASSERT_TRUE(summary);
  // 0.05 columns per sample puts 20 samples in each column, so 10 columns cover all 200.
  const std::vector<std::int64_t> last = LastSampleOfColumns(200, 0.05, 10);
  std::vector<float> low;
  std::vector<float> high;
  const SampleLayout fits{r.header.FirstSampleOffset, 2, 200, 0};
  const std::vector<TDataClass> own(r.header.Channels.begin(), r.header.Channels.begin() + 2);

  struct Case {
    const char* what;
    SampleLayout where;
    std::vector<TDataClass> channels;
  };
  // Each case differs from fits in one respect: a first sample of 50 would need 250 samples, one
  // channel instead of two, words two bytes later, or a first channel read as signed.
  const Case cases[] = {
      {"window beyond the file", {r.header.FirstSampleOffset, 2, 200, 50}, own},
      {"another channel count", {r.header.FirstSampleOffset, 1, 200, 0}, own},
      {"samples elsewhere", {r.header.FirstSampleOffset + 2, 2, 200, 0}, own},
      {"channels converted otherwise", fits, {Channel(2, true, 0), Channel(2, true, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(
        ColumnPeaks(file, c.where, *summary, c.channels, kUnitsMetric, last, kNoValue, low, high));
  }
  // The file's own layout and channels are taken, so each refusal above comes from the field it
  // changed.
  EXPECT_TRUE(ColumnPeaks(file, fits, *summary, r.header.Channels, kUnitsMetric, last, kNoValue,
                          low, high));

  // The build stops when asked, and on a file cut short.
  EXPECT_FALSE(
      BuildPeakSummary(file, source, 16, [](std::uint64_t, std::uint64_t) { return false; }));
  // One sample more than the file holds: the build runs out of words and gives nothing.
  PeakSource longer = source;
  longer.sampleCount += 1;
  EXPECT_FALSE(BuildPeakSummary(file, longer, 16));
  EXPECT_FALSE(BuildPeakSummary(file, source, 24));  // not whole lanes of sixteen
}

TEST(PeakSummary, BlockSizeKeepsTheSummarySmall) {
  // Small recordings, and one of 36 million samples with 15 channels, keep the default block.
  EXPECT_EQ(PeakBlockSamples(1000, 15), kPeakDefaultBlock);
  EXPECT_EQ(PeakBlockSamples(36'000'000, 15), kPeakDefaultBlock);  // a 1 GB recording
  const std::int64_t most = std::numeric_limits<std::int32_t>::max();
  // At the largest int32 sample count the block grows until the blocks (one more for a short last
  // block) times 15 channels times 4 bytes stay within kPeakMaxKeyBytes, and it stays a multiple
  // of 16.
  const int block = PeakBlockSamples(most, 15);
  EXPECT_LE((most / block + 1) * 15 * 4, static_cast<std::int64_t>(kPeakMaxKeyBytes));
  EXPECT_EQ(block % 16, 0);
}

// A recording of ten million samples at 100 with one sample of 4000: the chart's columns show
// the last sample each, so the spike is not among them, but the peak band reaches it.
TEST(PeakSummary, OneSampleSpikeInTenMillion) {
  test::TempDir dir;
  constexpr std::int32_t kSamples = 10'000'000;
  constexpr std::int64_t kSpike = 6'543'210;
  test::DatFixture f;
  f.channels = {Channel(2, false, 0)};
  f.sampleCount = kSamples;
  f.durationMs = static_cast<std::uint32_t>(kSamples) * 15;
  f.samples.assign(kSamples, 100);
  f.samples[kSpike] = 4000;
  // Channel 0 is selected for the chart at scale 1000 with Displ 0, in green; the band's color is
  // derived from this one by PeakBandColor.
  f.graphSet.Select[0] = 1;
  f.graphSet.Scale[0] = 1000.0f;
  f.graphSet.Displ[0] = 0;
  f.graphSet.Color[0] = Rgb(0, 255, 0);
  const auto path = WriteFile(dir.path() / "long.dat", f.Build());

  RecordingMessageBoxes boxes;
  RecordedData data;
  ASSERT_TRUE(OpenRecording(path, data, boxes));
  ChartLayout layout;
  // A 1000-wide chart has far fewer columns than ten million samples, so each column stands for
  // thousands of samples and only one of them holds the spike.
  LayoutChart(layout, 1000, 700, data, kGraphExtended);
  const int columns = layout.Columns();

  // Returns the smallest y, the highest point on screen, of any line or span in the given color;
  // INT_MAX means that color was never drawn.
  auto highestLine = [&](std::int32_t color) {
    test::RecordingCanvas canvas;
    Draw(canvas, kTargetScreen, 1.0f, 1.0f, 0.0f, 0.0f, data, layout, ChartStyle{});
    int top = std::numeric_limits<int>::max();
    for (const auto& line : canvas.Of(test::RecordingCanvas::Op::Line))
      if (line.pen.color == color) top = std::min({top, line.y1, line.y2});
    for (const auto& item : canvas.Of(test::RecordingCanvas::Op::Spans))
      if (item.fill == color)
        for (const CanvasSpan& span : item.spans)
          top = std::min(top, span.top);
    return top;
  };
  const std::int32_t curve = f.graphSet.Color[0];
  const std::int32_t band = PeakBandColor(curve, kBlack);
  // By this formula a value of 1000 lies one division above the baseline.
  auto yOf = [&](double v) {
    return ChartDevice(layout.Baseline - layout.DivisionPx * v / 1000.0, 1.0, 0.0);
  };
  const int yOf100 = yOf(100);
  const int yOfSpike = yOf(4000);

  // Peaks off: the chart as before, every column at 100, the spike nowhere.
  ASSERT_TRUE(CalcDatMassiv(data, layout, kUnitsMetric, boxes));
  EXPECT_FALSE(data.view.HasPeaks);
  const auto& values = data.view.DatMassiv[0];
  // Only the first columns entries are compared; the arrays may hold more.
  EXPECT_EQ(*std::max_element(values.begin(), values.begin() + columns), 100.0f);
  EXPECT_EQ(highestLine(curve), yOf100);
  EXPECT_EQ(highestLine(band), std::numeric_limits<int>::max());

  // Peaks on: one column's band reaches 4000, the others stay flat, the curve is unchanged.
  test::TempDir cache;
  const std::optional<PeakResult> peaks = LoadOrBuildPeaks(path, cache.path());
  ASSERT_TRUE(peaks);
  ASSERT_TRUE(CalcDatMassiv(data, layout, kUnitsMetric, boxes, &peaks->summary));
  ASSERT_TRUE(data.view.HasPeaks);
  const auto& high = data.view.PeakHigh[0];
  const auto& low = data.view.PeakLow[0];
  // Exactly one column's top reaches 4000 while every other top stays at 100, and no bottom rises
  // above 100, since a single sample only lifts its column's top.
  EXPECT_EQ(std::count(high.begin(), high.begin() + columns, 4000.0f), 1);
  EXPECT_EQ(std::count(high.begin(), high.begin() + columns, 100.0f), columns - 1);
  EXPECT_EQ(*std::max_element(low.begin(), low.begin() + columns), 100.0f);
  // The band's highest point is at the spike's row while the curve still peaks at the row of 100.
  EXPECT_EQ(highestLine(band), yOfSpike);
  EXPECT_EQ(highestLine(curve), yOf100);
}

}  // namespace
}  // namespace orv
