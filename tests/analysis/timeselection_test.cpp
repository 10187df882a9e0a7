// The time selection's rules: fields and scroll bars on the time window, the channel list, and
// the overview read from small recordings, including files it cannot use.

#include "analysis/timeselection.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>

#include "measure/datalog_fixture.h"
#include "recording_canvas.h"
#include "temp_dir.h"

namespace orv {
namespace {

using test::DatFixture;

// ---- Fields and scroll bars ----

RecordedView ViewOf(float start, float end) {
  // Builds a view spanning start to end seconds; the selection under test reads and writes only
  // these two fields here.
  RecordedView v;
  v.TimeStart = start;
  v.TimeEnd = end;
  return v;
}

// On a 600 s recording one overview pixel is 1.2 s and a scroll position 6 s.
TEST(TimeSelectionTest, FieldsAndScrollBarsKeepTheWindowInOrder) {
  // Each case runs its action on a fresh selection over the whole 600 s recording, then checks
  // both times, the view they are written into, both marker pixels and the scroll positions
  // derived from them.
  struct Case {
    const char* what;
    std::function<void(TimeSelection&)> act;
    double start, end;
    int markerL, markerR;
  };
  const Case cases[] = {
      {"as opened", [](TimeSelection&) {}, 0, 600, 11, 511},
      {"left bar at 25", [](TimeSelection& t) { t.ScrollStart(25); }, 150, 600, 136, 511},
      {"right bar at 50", [](TimeSelection& t) { t.ScrollEnd(50); }, 0, 300, 11, 261},
      {"end typed below the start",
       [](TimeSelection& t) {
         t.ScrollStart(25);
         // 100 lies below the start of 150 set by the bar, so the end is held at the start and
         // both markers meet at 11 + 150 / 1.2 = 136.
         t.EditEnd("100", '.');
       },
       150, 150, 136, 136},
      {"start typed above the end",
       [](TimeSelection& t) {
         t.EditEnd("300", '.');
         // 400 is above the end of 300, so the start is held at 300 and both markers sit at 11 +
         // 300 / 1.2 = 261.
         t.EditStart("400", '.');
       },
       300, 300, 261, 261},
      {"left bar dragged past the right marker",
       [](TimeSelection& t) {
         t.EditEnd("300", '.');
         // Scroll position 80 means 480 s, past the end of 300, so the start stops at the end.
         t.ScrollStart(80);
       },
       300, 300, 261, 261},
      {"right bar dragged below a start between two pixels",
       [](TimeSelection& t) {
         t.EditStart("150.5", '.');
         // Position 10 means 60 s, below the start; the end takes the exact start 150.5, not the
         // 150 of its pixel, while the marker truncates 11 + 125.4 to 136.
         t.ScrollEnd(10);
       },
       150.5, 150.5, 136, 136},
      {"negative start", [](TimeSelection& t) { t.EditStart("-5", '.'); }, 0, 600, 11, 511},
      {"end beyond the recording", [](TimeSelection& t) { t.EditEnd("700", '.'); }, 0, 600, 11,
       511},
      {"typed value kept to the last digit", [](TimeSelection& t) { t.EditStart("150.125", '.'); },
       150.125, 600, 136, 511},
      {"text that is no number",
       [](TimeSelection& t) {
         t.ScrollStart(25);
         t.EditStart("15a", '.');
         // Neither text parses, so the start keeps the 150 from the bar and the end stays at 600.
         t.EditEnd("", '.');
       },
       150, 600, 136, 511},
      {"right bar below its range",
       [](TimeSelection& t) {
         t.ScrollEnd(10);
         // The right bar's lowest position still stands for one step: an end of 6 s, marker 16 and
         // scroll position max(1, 5 / 5) = 1.
         t.ScrollEnd(0);
       },
       0, 6, 11, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new view and selection per case, so no case inherits another's window.
    RecordedView view = ViewOf(0.0f, 600.0f);
    TimeSelection t(view, 600.0);
    c.act(t);
    EXPECT_DOUBLE_EQ(t.Start(), c.start);
    EXPECT_DOUBLE_EQ(t.End(), c.end);
    // The selection writes its times straight into the view, narrowed to float.
    EXPECT_EQ(view.TimeStart, static_cast<float>(c.start));
    EXPECT_EQ(view.TimeEnd, static_cast<float>(c.end));
    EXPECT_EQ(t.MarkerL(), c.markerL);
    EXPECT_EQ(t.MarkerR(), c.markerR);
    // A scroll position is five overview pixels from the origin: (136 - 11) / 5 = 25 for a 150 s
    // start.
    EXPECT_EQ(t.ScrollL(), (c.markerL - kOverviewOrigin) / 5);
    // The right bar never reports below 1, so an end on the origin pixel still shows position 1.
    EXPECT_EQ(t.ScrollR(), std::max(1, (c.markerR - kOverviewOrigin) / 5));
  }
}

TEST(TimeSelectionTest, AFieldIsRewrittenOnlyWhenItsValueWasMoved) {
  RecordedView view = ViewOf(100.0f, 200.0f);
  TimeSelection t(view, 600.0);
  // 120 lies inside 100..200 and is kept as typed, so the field needs no rewrite and the call
  // returns false.
  EXPECT_FALSE(t.EditStart("120", '.'));
  // 250 is above the end of 200 and is moved to 200, so the call returns true and the field must
  // be rewritten.
  EXPECT_TRUE(t.EditStart("250", '.'));
  EXPECT_EQ(t.StartText('.'), "200.0");
  // Text that is no number changes nothing and reports no rewrite.
  EXPECT_FALSE(t.EditStart("x", '.'));
  // -1 is below the start of 200, so the end is moved up to it; the text then uses the caller's
  // comma.
  EXPECT_TRUE(t.EditEnd("-1", '.'));
  EXPECT_EQ(t.EndText(','), "200,0");
  // Kept as typed, so false, although the shown text keeps only two decimals while End() keeps all
  // three.
  EXPECT_FALSE(t.EditEnd("333,333", ','));
  EXPECT_EQ(t.EndText(','), "333,33");
  EXPECT_DOUBLE_EQ(t.End(), 333.333);
}

// The fields show two decimals; the model never reads them back, so a duration with three
// decimals neither drifts nor ends up beyond itself.
TEST(TimeSelectionTest, RoundedTextNeverPushesTheEndPastTheRecording) {
  const double duration = 600.005;
  RecordedView view = ViewOf(0.0f, static_cast<float>(duration));
  TimeSelection t(view, duration);
  EXPECT_EQ(t.EndText('.'), "600.01");
  EXPECT_EQ(t.ScrollR(), 100);
  t.ScrollEnd(50);
  t.ScrollEnd(100);  // 500 x (Duration x 0.002) lands a hair past Duration
  // The end is clamped to the duration, and the view gets exactly the float of 600.005.
  EXPECT_LE(t.End(), duration);
  EXPECT_EQ(view.TimeEnd, static_cast<float>(duration));
  EXPECT_EQ(t.ScrollR(), 100);
  // Typing the text shown brings the end back to the recording's end, not to 600.01.
  EXPECT_TRUE(t.EditEnd(t.EndText('.'), '.'));
  // EditEnd returned true because 600.01 lay past the duration and was moved back to 600.005.
  EXPECT_DOUBLE_EQ(t.End(), duration);
}

TEST(TimeSelectionTest, ARecordingWithoutDurationStaysUsable) {
  RecordedView view = ViewOf(0.0f, 0.0f);
  TimeSelection t(view, 0.0);
  // With no duration there are no seconds per pixel, so bars and typed times all map onto the
  // origin pixel.
  EXPECT_EQ(t.OverviewSecondsPerPixel(), 0.0);
  t.ScrollStart(50);
  t.ScrollEnd(70);
  EXPECT_EQ(t.MarkerL(), kOverviewOrigin);
  EXPECT_EQ(t.MarkerR(), kOverviewOrigin);
  // 5 lies past the zero duration, so the end is clamped to 0 and rewritten; the start's 0 is
  // already valid and is not.
  EXPECT_TRUE(t.EditEnd("5", '.'));
  EXPECT_FALSE(t.EditStart("0", '.'));
  EXPECT_EQ(view.TimeStart, 0.0f);
  EXPECT_EQ(view.TimeEnd, 0.0f);
  EXPECT_EQ(t.StartText('.'), "0.0");
  EXPECT_EQ(t.EndText('.'), "0.0");
  EXPECT_EQ(t.MarkerL(), kOverviewOrigin);
  EXPECT_EQ(t.MarkerR(), kOverviewOrigin);
  EXPECT_EQ(t.ScrollL(), 0);
  // Both scroll positions sit at the origin, the right one at its floor of 1.
  EXPECT_EQ(t.ScrollR(), 1);
}

TEST(TimeSelectionTest, CancelBringsBackTheWindowAsItWas) {
  // An aligned start of the chart is rarely a value the fields can show.
  RecordedView view = ViewOf(12.34f, 56.789f);
  TimeSelection t(view, 600.0);
  // Both edits move the window away from its opening values before Cancel.
  t.ScrollStart(40);
  t.EditEnd("500", '.');
  t.Cancel();
  // Cancel restores the view's exact floats, not values rounded to what the fields show.
  EXPECT_EQ(view.TimeStart, 12.34f);
  EXPECT_EQ(view.TimeEnd, 56.789f);
  // Markers follow the restored times at 1.2 s per pixel: 12.34 / 1.2 = 10.28 and 56.789 / 1.2 =
  // 47.32, both truncated.
  EXPECT_EQ(t.MarkerL(), kOverviewOrigin + 10);
  EXPECT_EQ(t.MarkerR(), kOverviewOrigin + 47);
}

TEST(TimeSelectionTest, SecondsTexts) {
  struct Case {
    const char* text;
    char separator;
    std::optional<double> value;
  };
  // A number of 400 digits, which ParseSeconds rejects.
  const std::string tooLong(400, '9');
  // A point is accepted whichever separator is given, and the given separator too; surrounding
  // spaces and one leading sign pass, while exponents, inf, nan, hex, inner spaces and a lone sign
  // or point give no value.
  const Case cases[] = {
      {"150", '.', 150},
      {" 12.5 ", '.', 12.5},
      {"12,5", ',', 12.5},
      {"12.5", ',', 12.5},
      {"12,5", '.', {}},
      {"-3", '.', -3},
      {"+3.", '.', 3},
      {".5", '.', 0.5},
      {"", '.', {}},
      {".", '.', {}},
      {"-", '.', {}},
      {"1.2.3", '.', {}},
      {"1e3", '.', {}},
      {"inf", '.', {}},
      {"nan", '.', {}},
      {"1 2", '.', {}},
      {"--1", '.', {}},
      {"0x10", '.', {}},
      {tooLong.c_str(), '.', {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseSeconds(c.text, c.separator), c.value);
  }
}

// ---- Channel list ----

TEST(TimeSelectionTest, TheListOffersTheChannelsDrawnOnTheChart) {
  RecordedHeader h;
  // Four channels are recorded while every slot gets a label, so only ChannelCount limits the
  // list.
  h.ChannelCount = 4;
  for (std::size_t c = 0; c < kRecordedChannels; ++c) {
    h.Channels[c].Label = "L" + std::to_string(c);
    h.Channels[c].Name = "Channel " + std::to_string(c);
  }
  h.GraphSet.Select[1] = 1;
  h.GraphSet.Select[3] = 1;
  h.GraphSet.Select[7] = 1;  // beyond the recording's channels
  // Only selected channels below ChannelCount are listed, in index order; an item reads the label,
  // then the name in brackets.
  EXPECT_EQ(OverviewChannels(h), (std::vector<int>{1, 3}));
  EXPECT_EQ(OverviewItemText(h.Channels[3]), "L3 (Channel 3)");

  // Each row is the wanted item, the item count and the expected index: values above the range
  // fall to the last item, negative ones to the first, and an empty list gives -1.
  const int cases[][3] = {{0, 2, 0}, {1, 2, 1}, {7, 2, 1}, {-1, 2, 0}, {0, 0, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(OverviewItemToSelect(c[0], c[1]), c[2]) << c[0] << " of " << c[1];
}

// ---- Overview ----

TDataClass Channel(const char* label, bool isSigned, const char* unit, int shift = 0) {
  // Builds a channel with the same unit in both unit systems; the shift matters only when the unit
  // is "bit", as the first case below shows.
  TDataClass c;
  c.Label = label;
  c.Name = label;
  c.Kind = 2;
  c.Signed = isSigned;
  c.Shift = shift;
  c.MetricUnit = unit;
  c.AmericanUnit = unit;
  return c;
}

TEST(TimeSelectionTest, OverviewValuesAreRawWords) {
  struct Case {
    TDataClass channel;
    std::uint16_t word;
    float value;
  };
  // Overview values ignore shift and units except on a "bit" channel, which picks bit shift & 31
  // of the word, sign-extended when the channel is signed: both 34 & 31 and -30 & 31 give 2.
  const Case cases[] = {
      {Channel("u", false, "rpm", 2), 0xFFFE, 65534.0f},  // no fraction bits, no units
      {Channel("s", true, "C"), 0xFFFF, -1.0f},
      {Channel("s", true, "C"), 0x8001, -32767.0f},
      {Channel("s", true, "C"), 0x8000, 32768.0f},  // as the chart reads it
      {Channel("s", true, "C"), 0x7FFF, 32767.0f},
      {Channel("b", false, "bit", 2), 0x0004, 1.0f},
      {Channel("b", false, "bit", 2), 0xFFFB, 0.0f},
      {Channel("b", false, "bit", 34), 0x0004, 1.0f},  // bit 34 & 31
      {Channel("b", false, "bit", -30), 0x0004, 1.0f},
      {Channel("b", true, "bit", 20), 0x8001, 1.0f},  // a negative word's upper bits
      {Channel("b", false, "bit", 20), 0x8001, 0.0f},
      {Channel("b", false, "Bit", 2), 0x0004, 4.0f},  // only "bit" picks a bit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel.MetricUnit + " " + std::to_string(c.word));
    EXPECT_EQ(OverviewValue(c.channel, c.word), c.value);
  }
}

// A recording of `samples` samples whose channel c holds word(s, c).
DatFixture Recording(std::vector<TDataClass> channels, std::int64_t samples,
                     const std::function<std::uint16_t(std::int64_t, int)>& word) {
  DatFixture f;
  f.channels = std::move(channels);
  f.sampleCount = static_cast<std::int32_t>(samples);
  // Each sample stands for 100 ms of recording time.
  f.durationMs = static_cast<std::uint32_t>(samples * 100);
  f.samples.clear();
  // Words are stored sample by sample, every channel of one sample before the next sample.
  for (std::int64_t s = 0; s < samples; ++s)
    for (int c = 0; c < static_cast<int>(f.channels.size()); ++c)
      f.samples.push_back(word(s, c));
  return f;
}

// What the overview shows, sample by sample as x grows by 500 / S.
std::array<float, kOverviewCells> ReferenceCells(std::int64_t samples,
                                                 const std::function<float(std::int64_t)>& value) {
  // Cells no sample reaches keep kNoValue; a later sample landing in the same cell overwrites an
  // earlier one.
  std::array<float, kOverviewCells> cells;
  cells.fill(kNoValue);
  double x = 0;
  for (std::int64_t s = 0; s < samples; ++s) {
    cells[static_cast<std::size_t>(x)] = value(s);
    // With 100 samples x steps by 5, filling cells 0, 5, ..., 495.
    x += static_cast<double>(kOverviewCells) / static_cast<double>(samples);
  }
  // The last cell always holds the last sample, even when no step reached it.
  cells[kOverviewCells - 1] = value(samples - 1);
  return cells;
}

class OverviewTest : public ::testing::Test {
 protected:
  // Writes the fixture to the temporary file and reads its header back, so each test works from a
  // real file; a failed read is reported and yields an empty header.
  RecordedHeader Write(const DatFixture& f) {
    const auto bytes = f.Build();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    auto result = ReadDataLogHeader(path);
    EXPECT_TRUE(result);
    return result ? *result.header : RecordedHeader{};
  }

  test::TempDir dir;
  // Each test overwrites this one file, and the overview reads it again through the header it is
  // given.
  std::filesystem::path path = dir.path() / "run.dat";
};

TEST_F(OverviewTest, FewerSamplesThanPixelsLeaveGapsAndEndOnTheLastSample) {
  const auto h = Write(
      Recording({Channel("n", false, "rpm")}, 100, [](std::int64_t s, int) { return s + 1; }));
  // Values run 1..100, so cell 5k holds k + 1 and cell 499 repeats 100.
  const Overview o = ReadOverview(h, 0);
  ASSERT_TRUE(o.filled);
  for (int k = 0; k < kOverviewCells; ++k) {
    const float expected = k == 499     ? 100.0f
                           : k % 5 == 0 ? static_cast<float>(k / 5 + 1)
                                        : kNoValue;
    ASSERT_EQ(o.cells[static_cast<std::size_t>(k)], expected) << k;
  }
  EXPECT_EQ(o.zeroLine, 168);
  EXPECT_EQ(o.peak, 100.0);
  EXPECT_DOUBLE_EQ(o.factor, 1.48);
  const auto curve = o.Curve();
  // One point per filled cell: the 100 samples plus cell 499.
  ASSERT_EQ(curve.size(), 101u);
  EXPECT_EQ(curve[0], (OverviewPoint{11, 166}));  // 168 - 1.48
  EXPECT_EQ(curve[1], (OverviewPoint{16, 165}));  // 168 - 2.96
  // Cell 495 lands at x 11 + 495 = 506, and the peak at 168 - 148 = 20.
  EXPECT_EQ(curve[99], (OverviewPoint{506, 20}));
  EXPECT_EQ(curve[100], (OverviewPoint{510, 20}));
}

TEST_F(OverviewTest, EveryPixelShowsTheLastSampleFallingIntoIt) {
  // From one sample, which fills only cells 0 and 499, up to about ten samples per cell, either
  // side of 500.
  for (const std::int64_t samples : {1, 2, 499, 500, 501, 1000, 1234, 4999}) {
    SCOPED_TRACE(samples);
    // Words differ by channel, so reading channel 1 shows the right interleaved word is taken.
    auto word = [](std::int64_t s, int c) { return static_cast<std::uint16_t>(s * 7 + c); };
    const auto h =
        Write(Recording({Channel("a", false, "rpm"), Channel("b", false, "rpm")}, samples, word));
    const Overview o = ReadOverview(h, 1);
    ASSERT_TRUE(o.filled);
    EXPECT_EQ(o.cells, ReferenceCells(samples, [&](std::int64_t s) { return word(s, 1); }));
  }
}

// A long recording on disk only where the overview must look: the last sample of each pixel.
// Any other sample reads as 0.
TEST_F(OverviewTest, ALongRecordingIsReadAtTheLastSampleOfEachPixelOnly) {
  constexpr std::int64_t kSamples = 20'000'000;
  // A header for one channel and no samples, then declared to hold 20 million samples that are
  // never built in memory.
  DatFixture f = Recording({Channel("n", false, "rpm")}, 0, {});
  f.sampleCount = kSamples;
  const auto header = f.Build();
  // Same stepping as ReferenceCells, so last[k] is the final sample falling into cell k.
  std::array<std::int64_t, kOverviewCells> last{};
  double x = 0;
  for (std::int64_t s = 0; s < kSamples; ++s) {
    last[static_cast<std::size_t>(x)] = s;
    x += static_cast<double>(kOverviewCells) / kSamples;
  }
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, header.data(), header.size(), 0), static_cast<ssize_t>(header.size()));
  // The file grows to its full size of two bytes per sample, all zeros.
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(header.size() + 2 * kSamples)), 0);
  for (int k = 0; k < kOverviewCells; ++k) {
    const std::uint16_t word = static_cast<std::uint16_t>(k + 1);
    // Each cell's chosen sample holds k + 1, written low byte first.
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(word & 0xFF),
                                   static_cast<std::uint8_t>(word >> 8)};
    ASSERT_EQ(::pwrite(fd, bytes, 2, static_cast<off_t>(header.size() + 2 * last[k])), 2);
  }
  ::close(fd);
  const auto h = ReadDataLogHeader(path);
  ASSERT_TRUE(h);
  const Overview o = ReadOverview(*h.header, 0);
  ASSERT_TRUE(o.filled);
  // Every cell showing k + 1 means the overview read exactly those samples, since all others hold
  // 0.
  for (int k = 0; k < kOverviewCells; ++k)
    ASSERT_EQ(o.cells[static_cast<std::size_t>(k)], static_cast<float>(k + 1)) << k;
}

TEST_F(OverviewTest, ASignedChannelSwingsAroundAZeroLineHalfWayDown) {
  // -50 .. +25 and back
  const auto h = Write(Recording(
      {Channel("n", false, "rpm"), Channel("t", true, "C")}, 500, [](std::int64_t s, int c) {
        return static_cast<std::uint16_t>(c == 0 ? 7 : s < 250 ? -50 : 25);
      }));
  // A signed channel's peak is its largest magnitude, 50, and its zero line sits half way at 84,
  // so 64 pixels reach up to 20 or down to 148.
  const Overview o = ReadOverview(h, 1);
  ASSERT_TRUE(o.filled);
  EXPECT_EQ(o.zeroLine, 84);
  EXPECT_EQ(o.peak, 50.0);
  const auto curve = o.Curve();
  ASSERT_EQ(curve.size(), 500u);
  EXPECT_EQ(curve[0].y, 148);   // 84 + 50 x 64 / 50
  EXPECT_EQ(curve[499].y, 52);  // 84 - 25 x 64 / 50
  // The unsigned channel of the same file keeps the bottom zero line.
  EXPECT_EQ(ReadOverview(h, 0).zeroLine, 168);
}

TEST_F(OverviewTest, ABitChannelDrawsASquareWave) {
  // Bit 2 flips every 50 samples; the other bits are set throughout.
  for (const int shift : {2, 34}) {
    SCOPED_TRACE(shift);
    const auto h =
        Write(Recording({Channel("b", false, "bit", shift)}, 1000, [](std::int64_t s, int) {
          return static_cast<std::uint16_t>((s / 50) % 2 == 1 ? 0xFFFF : 0xFFFB);
        }));
    const Overview o = ReadOverview(h, 0);
    ASSERT_TRUE(o.filled);
    EXPECT_EQ(o.peak, 1.0);
    const auto curve = o.Curve();
    ASSERT_EQ(curve.size(), 500u);
    for (int k = 0; k < kOverviewCells; ++k)
      ASSERT_EQ(curve[static_cast<std::size_t>(k)].y, (k / 25) % 2 == 1 ? 20 : 168) << k;
  }
}

TEST_F(OverviewTest, AChannelOfZerosLiesOnTheZeroLine) {
  const auto h =
      Write(Recording({Channel("t", true, "C")}, 30, [](std::int64_t, int) { return 0; }));
  const Overview o = ReadOverview(h, 0);
  ASSERT_TRUE(o.filled);
  EXPECT_EQ(o.peak, 1.0);
  for (const auto& p : o.Curve())
    EXPECT_EQ(p.y, 84);
}

TEST_F(OverviewTest, AFileItCannotUseLeavesTheOverviewEmpty) {
  const DatFixture good =
      Recording({Channel("n", false, "rpm"), Channel("t", true, "C")}, 40,
                [](std::int64_t s, int) { return static_cast<std::uint16_t>(s); });
  struct Case {
    const char* what;
    std::function<RecordedHeader()> prepare;
    int channel;
  };
  const Case cases[] = {
      {"no samples",
       [&] {
         DatFixture f = good;
         f.sampleCount = 0;
         f.durationMs = 0;
         f.samples.clear();
         return Write(f);
       },
       0},
      {"shortened after opening",
       [&] {
         const auto h = Write(good);
         // The header is read before the file loses a byte, so the two no longer agree.
         std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);
         return h;
       },
       0},
      {"gone",
       [&] {
         const auto h = Write(good);
         // The file is removed after its header was read.
         std::filesystem::remove(path);
         return h;
       },
       0},
      {"no longer a data file",
       [&] {
         const auto h = Write(good);
         // The file is replaced by plain text behind the header read earlier.
         std::ofstream(path, std::ios::trunc) << "text";
         return h;
       },
       0},
      {"another recording with fewer channels",
       [&] {
         // The header describes two channels while the file is rewritten with one channel of 40
         // samples.
         const auto h = Write(good);
         DatFixture other = good;
         other.channels.resize(1);
         other.samples.resize(40);
         Write(other);
         return h;
       },
       0},
      {"a channel beyond the recording's", [&] { return Write(good); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RecordedHeader h = c.prepare();
    // Each case hands over a header whose file no longer fits it, or channel index 2 beyond the
    // two recorded.
    const Overview o = ReadOverview(h, c.channel);
    EXPECT_FALSE(o.filled);
    EXPECT_TRUE(o.Curve().empty());
    for (const float cell : o.cells)
      ASSERT_EQ(cell, kNoValue);
    // Even an empty overview keeps the unsigned zero line of 168.
    EXPECT_EQ(o.zeroLine, 168);
  }
}

TEST_F(OverviewTest, DrawingClearsTheImageAndJoinsThePixelsWithAValue) {
  const auto h = Write(Recording({Channel("n", false, "rpm")}, 3, [](std::int64_t s, int) {
    return static_cast<std::uint16_t>(s + 1);
  }));
  const std::int32_t face = Rgb(240, 240, 240);
  test::RecordingCanvas canvas;
  DrawOverview(canvas, ReadOverview(h, 0), face);
  // Samples at pixels 0, 166 and 333; pixel 499 repeats the last.
  using Op = test::RecordingCanvas::Op;
  // One background rectangle, then one line per pair of neighbouring points.
  ASSERT_EQ(canvas.items.size(), 4u);
  EXPECT_EQ(canvas.items[0].op, Op::Rectangle);
  EXPECT_EQ(canvas.items[0].fill, face);
  EXPECT_EQ(canvas.items[0].x2, 550);
  EXPECT_EQ(canvas.items[0].y2, 184);
  // Values 1, 2, 3 and 3 again; 148 / 3 pixels per unit.
  const OverviewPoint points[] = {{11, 118}, {177, 69}, {344, 20}, {510, 20}};
  for (std::size_t i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(canvas.items[i].op, Op::Line);
    EXPECT_EQ(canvas.items[i].pen.color, kOverviewPen);
    EXPECT_EQ((OverviewPoint{canvas.items[i].x1, canvas.items[i].y1}), points[i - 1]);
    EXPECT_EQ((OverviewPoint{canvas.items[i].x2, canvas.items[i].y2}), points[i]);
  }

  test::RecordingCanvas empty;
  DrawOverview(empty, Overview{}, face);
  // An overview with no values still clears the image and draws nothing else.
  EXPECT_EQ(empty.items.size(), 1u);
}

}  // namespace
}  // namespace orv
