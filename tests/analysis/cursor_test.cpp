#include "analysis/cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/picture.h"
#include "measure/datalog_fixture.h"
#include "recorders.h"
#include "temp_dir.h"

namespace orv {
namespace {

// A scroll bar with the range 0..max.
class FakeScroll final : public CursorScroll {
 public:
  explicit FakeScroll(int max) : max_(max) {}
  int Position() const override { return pos_; }
  void ScrollTo(int position) override { pos_ = std::clamp(position, 0, max_); }

 private:
  int max_;
  int pos_ = 0;
};

// A scroll box showing 1000 pixels with the plot starting at 40: "Extended mode" draws 1960
// columns on an image of 2020 pixels (scroll range 0..1020), "On screen width" 938 columns.
constexpr int kClient = 1000;
constexpr int kPlotLeft = 40;

CursorFrame Extended() {
  return {kPlotLeft, 2 * kClient, 2 * kClient + 20, kClient, 0};
}
CursorFrame OnScreen() {
  return {kPlotLeft, kClient - 22, kClient - 2, kClient, 1};
}
int ScrollRange(const CursorFrame& f) {
  return std::max(f.imageWidth - f.boxClientWidth, 0);
}

// One drawn channel whose column j holds the value j; the window lasts 0.01 s per column.
RecordedData EveryColumn(const CursorFrame& frame) {
  RecordedData d;
  const int columns = frame.plotRight - frame.plotLeft;
  d.header.ChannelCount = 1;
  d.header.Channels[0].Name = "Speed";
  d.header.GraphSet.Select[0] = 1;
  d.header.GraphSet.Color[0] = 0x0000FF;
  d.view.TimeStart = 0.0f;
  d.view.TimeEnd = static_cast<float>(columns) * 0.01f;
  d.header.Duration = d.view.TimeEnd;
  d.view.DatMassiv[0].assign(kMaxPlotColumns, kNoValue);
  for (int j = 0; j < columns; ++j)
    d.view.DatMassiv[0][static_cast<std::size_t>(j)] = static_cast<float>(j);
  return d;
}

struct Moves {
  int step;
  int times;
};

struct Walk {
  const char* name;
  bool extended;
  std::vector<Moves> moves;
  int offset;
  int scroll;
  int column;
  const char* time;
  const char* value;  // channel 0
};

void PrintTo(const Walk& w, std::ostream* os) {
  *os << w.name;
}

class CursorWalkTest : public ::testing::TestWithParam<Walk> {};

// The line walks right to the middle, parks there while the chart scrolls, goes on to the
// right edge at the end of the range, and back the same way; in "On screen width" it simply
// runs between the plot's edges. The right end is the plot's last column, C - 1, and the
// line reads it.
TEST_P(CursorWalkTest, LineAndChartMoveAsTheButtonsAsk) {
  const Walk& w = GetParam();
  const CursorFrame frame = w.extended ? Extended() : OnScreen();
  const RecordedData data = EveryColumn(frame);
  FakeScroll scroll(ScrollRange(frame));
  ChartCursor cursor(data, scroll);
  cursor.FormRedraw(frame);
  for (const Moves& m : w.moves)
    for (int i = 0; i < m.times; ++i)
      cursor.MoveBy(m.step);

  EXPECT_EQ(cursor.CursorOffset(), w.offset);
  EXPECT_EQ(scroll.Position(), w.scroll);
  EXPECT_EQ(cursor.CursorColumn(), w.column);
  EXPECT_EQ(cursor.LineX(), kPlotLeft + w.scroll + w.offset);
  EXPECT_EQ(cursor.TimeText(), w.time);
  EXPECT_EQ(cursor.ValueText(0), w.value);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CursorWalkTest,
    ::testing::Values(
        Walk{"one_right", true, {{1, 1}}, 1, 0, 1, "0.01", "1.0"},
        Walk{"left_at_start_stays", true, {{-1, 3}, {-20, 2}}, 0, 0, 0, "0.0", "0"},
        Walk{"up_to_the_middle", true, {{20, 25}}, 500, 0, 500, "5.0", "500.0"},
        Walk{"middle_then_chart_scrolls", true, {{20, 26}}, 500, 20, 520, "5.2", "520.0"},
        Walk{"chart_at_its_end", true, {{20, 76}}, 500, 1020, 1520, "15.2", "1520.0"},
        Walk{"line_on_past_the_end", true, {{20, 77}}, 520, 1020, 1540, "15.4", "1540.0"},
        Walk{"right_edge", true, {{20, 100}}, 939, 1020, 1959, "19.59", "1959.0"},
        // 15 columns short of the end: the chart takes 5, the line the other 15.
        Walk{"end_reached_within_a_step",
             true,
             {{20, 75}, {1, 15}, {20, 1}},
             515,
             1020,
             1535,
             "15.35",
             "1535.0"},
        // Back across the middle at the end of the range: the line parks, the chart scrolls.
        Walk{"back_to_the_middle",
             true,
             {{20, 75}, {1, 15}, {20, 1}, {-20, 1}},
             500,
             1015,
             1515,
             "15.15",
             "1515.0"},
        // From the last column, 1959: back at the middle the chart gives up one column.
        Walk{
            "back_from_the_edge", true, {{20, 100}, {-20, 22}}, 500, 1019, 1519, "15.19", "1519.0"},
        Walk{"chart_scrolls_back", true, {{20, 100}, {-20, 30}}, 500, 859, 1359, "13.59", "1359.0"},
        Walk{"left_edge_again", true, {{20, 100}, {-20, 100}}, 0, 0, 0, "0.0", "0"},
        Walk{"screen_one_right", false, {{1, 1}}, 1, 0, 1, "0.01", "1.0"},
        Walk{"screen_right_end", false, {{20, 100}}, 937, 0, 937, "9.37", "937.0"},
        Walk{"screen_back_to_start", false, {{20, 100}, {-20, 100}}, 0, 0, 0, "0.0", "0"},
        // Crossing the middle leftwards moves the full step; nothing scrolls on screen width.
        Walk{"screen_across_the_middle", false, {{1, 510}, {-20, 1}}, 490, 0, 490, "4.9", "490.0"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Snapping over columns without a sample ----

void WriteAll(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// 50 samples 100 ms apart (a 5 s window): engine speed 100 + k and a bit channel that shows
// bit 35 & 31 = 3 of the word 3k.
test::DatFixture FiveSeconds() {
  test::DatFixture f;
  f.sampleCount = 50;
  f.durationMs = 5000;
  TDataClass bit;
  bit.Name = "Brake";
  bit.Label = "br";
  bit.Kind = 0;
  bit.Shift = 35;
  bit.MetricUnit = "bit";
  bit.AmericanUnit = "bit";
  f.channels = {f.channels[0], bit};
  f.samples.clear();
  for (int k = 0; k < 50; ++k) {
    f.samples.push_back(static_cast<std::uint16_t>(400 + 4 * k));
    f.samples.push_back(static_cast<std::uint16_t>(3 * k));
  }
  f.graphSet = TSetClass{};
  f.graphSet.Select = {1, 1};
  return f;
}

// "On screen width" with a plot of exactly 1000 columns.
CursorFrame ThousandColumns() {
  return {kPlotLeft, kPlotLeft + 1000, kPlotLeft + 1020, kPlotLeft + 1022, 1};
}

ChartLayout LayoutOf(const CursorFrame& f) {
  ChartLayout l;
  l.PlotLeft = f.plotLeft;
  l.PlotRight = f.plotRight;
  l.BoxClientWidth = f.boxClientWidth;
  return l;
}

class CursorFileTest : public ::testing::Test {
 protected:
  // Opens the recording and computes its columns for `frame`.
  void Open(const test::DatFixture& f, const CursorFrame& frame) {
    const auto path = dir.path() / "run.dat";
    WriteAll(path, f.Build());
    ASSERT_TRUE(OpenRecording(path, data, boxes));
    CalcDatMassiv(data, LayoutOf(frame), kUnitsMetric, boxes);
  }

  test::TempDir dir;
  RecordingMessageBoxes boxes;
  RecordedData data;
};

// Each R1 press moves the line on to the next sample, about 20 pixels further, and shows that
// sample's values; the bit channel shows the bit the chart draws.
TEST_F(CursorFileTest, StepsGoFromSampleToSample) {
  const CursorFrame frame = ThousandColumns();
  Open(FiveSeconds(), frame);
  FakeScroll scroll(0);
  ChartCursor cursor(data, scroll);
  cursor.FormRedraw(frame);
  EXPECT_EQ(cursor.CursorColumn(), 0);
  EXPECT_EQ(cursor.TimeText(), "0.0");
  EXPECT_EQ(cursor.ValueText(0), "100.0");
  EXPECT_EQ(cursor.ValueText(1), "0");

  int previous = 0;
  for (int k = 1; k < 50; ++k) {
    SCOPED_TRACE(k);
    cursor.MoveBy(1);
    const int column = cursor.CursorColumn();
    EXPECT_GE(column - previous, 19);
    EXPECT_LE(column - previous, 21);
    EXPECT_EQ(cursor.ValueText(0), std::to_string(100 + k) + ".0");
    EXPECT_EQ(cursor.ValueText(1), ((3 * k) >> 3 & 1) != 0 ? "1.0" : "0");
    previous = column;
  }
  // No sample further right: the line stays where the step put it and shows that this
  // column holds no value.
  cursor.MoveBy(1);
  EXPECT_EQ(cursor.CursorColumn(), previous + 1);
  EXPECT_EQ(cursor.ValueText(0), "");
  EXPECT_EQ(cursor.ValueText(1), "");
  // Back onto the last sample, then leftwards to the one before it.
  cursor.MoveBy(-1);
  EXPECT_EQ(cursor.CursorColumn(), previous);
  cursor.MoveBy(-1);
  EXPECT_LT(cursor.CursorColumn(), previous - 18);
  EXPECT_EQ(cursor.ValueText(0), "148.0");
}

// A channel that is not drawn shows nothing and does not make the line jump.
TEST(CursorRowsTest, ChannelNotDrawnShowsNothing) {
  const CursorFrame frame = OnScreen();
  RecordedData data = EveryColumn(frame);
  data.header.ChannelCount = 2;
  data.header.Channels[1].Name = "Hidden";
  data.view.DatMassiv[1].assign(kMaxPlotColumns, kNoValue);
  data.view.DatMassiv[1][0] = 7.0f;
  FakeScroll scroll(0);
  ChartCursor cursor(data, scroll);
  cursor.FormRedraw(frame);
  cursor.MoveBy(1);
  EXPECT_EQ(cursor.CursorColumn(), 1);
  EXPECT_EQ(cursor.ValueText(1), "");

  const auto& rows = cursor.Rows();
  EXPECT_TRUE(rows[0].selected);
  EXPECT_EQ(rows[0].color, 0x0000FF);
  EXPECT_EQ(rows[0].name, "Speed");
  EXPECT_TRUE(rows[1].visible);
  EXPECT_FALSE(rows[1].selected);
  EXPECT_EQ(rows[1].color, kCursorSilver);
  EXPECT_EQ(rows[1].name, "");
  EXPECT_FALSE(rows[2].visible);
}

// When the scroll view refuses to move, a snap can never reach its column: the line gives up
// after a bounded number of tries instead of chasing it for ever.
TEST(CursorSnapTest, UnreachableColumnEndsTheSnapping) {
  const CursorFrame frame = Extended();
  RecordedData data = EveryColumn(frame);
  std::fill(data.view.DatMassiv[0].begin() + 1, data.view.DatMassiv[0].end(), kNoValue);
  data.view.DatMassiv[0][1500] = 42.0f;
  FakeScroll stuck(0);
  ChartCursor cursor(data, stuck);
  cursor.FormRedraw(frame);
  cursor.MoveBy(1);
  EXPECT_EQ(stuck.Position(), 0);
  EXPECT_EQ(cursor.CursorColumn(), 939);
  EXPECT_EQ(cursor.ValueText(0), "");
}

// ---- Recordings with nothing to divide by ----

struct Degenerate {
  const char* name;
  std::int32_t samples;
  std::uint32_t durationMs;
  int plotColumns;
};

class CursorDegenerateTest : public CursorFileTest,
                             public ::testing::WithParamInterface<Degenerate> {};

// The cursor opens and moves; it shows the window's start and no number it does not have.
TEST_P(CursorDegenerateTest, OpensMovesAndShowsNothingWrong) {
  const Degenerate& d = GetParam();
  test::DatFixture f;
  f.sampleCount = d.samples;
  f.durationMs = d.durationMs;
  f.samples.assign(static_cast<std::size_t>(d.samples) * f.channels.size(), 1000);
  f.graphSet.Select = {1, 1};
  const CursorFrame frame{kPlotLeft, kPlotLeft + d.plotColumns, kPlotLeft + d.plotColumns + 20,
                          kPlotLeft + d.plotColumns + 22, 1};
  Open(f, frame);
  FakeScroll scroll(0);
  ChartCursor cursor(data, scroll);
  cursor.FormRedraw(frame);
  EXPECT_EQ(cursor.SecondsPerPixel(), 0.0f);
  for (int step : {1, 20, -1, -20, 20, 20}) {
    cursor.MoveBy(step);
    EXPECT_EQ(cursor.TimeText(), "0.0");
    EXPECT_GE(cursor.CursorColumn(), 0);
    EXPECT_LE(cursor.CursorColumn(), d.plotColumns);
    EXPECT_EQ(cursor.ValueText(0), "");
    EXPECT_EQ(cursor.ValueText(1), "");
  }
  cursor.PutCursor();
  EXPECT_TRUE(cursor.SetCursor(kPlotLeft + 5));
  EXPECT_EQ(cursor.TimeText(), "0.0");
}

INSTANTIATE_TEST_SUITE_P(Cases, CursorDegenerateTest,
                         ::testing::Values(Degenerate{"no_samples", 0, 0, 800},
                                           Degenerate{"zero_duration", 10, 0, 800},
                                           Degenerate{"plot_of_no_columns", 10, 1000, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Before a recompute has filled them the column arrays are empty: nothing is read from them.
TEST(CursorSnapTest, ColumnsNotComputedYetAreNotRead) {
  RecordedData data;
  data.header.ChannelCount = 2;
  data.header.GraphSet.Select = {1, 1};
  data.view.TimeEnd = 10.0f;
  FakeScroll scroll(ScrollRange(Extended()));
  ChartCursor cursor(data, scroll);
  cursor.FormRedraw(Extended());
  for (int step : {1, 20, 20, -1})
    cursor.MoveBy(step);
  EXPECT_EQ(cursor.CursorColumn(), 40);
  EXPECT_EQ(cursor.ValueText(0), "");
}

// ---- Pointing and dragging ----

struct Press {
  int fromLine;  // press x minus the line's x
  bool grabs;
};

class CursorPressTest : public ::testing::TestWithParam<Press> {};

// A press less than 10 pixels from the line grabs it; the line then follows the mouse until
// the button goes up. A press farther away does nothing.
TEST_P(CursorPressTest, OnlyAPressNearTheLineDragsIt) {
  const CursorFrame frame = Extended();
  const RecordedData data = EveryColumn(frame);
  FakeScroll scroll(ScrollRange(frame));
  ChartCursor cursor(data, scroll);
  cursor.FormRedraw(frame);
  cursor.MoveBy(100);
  const int line = cursor.LineX();

  cursor.MouseDown(line + GetParam().fromLine);
  EXPECT_EQ(cursor.DragMode(), GetParam().grabs);
  cursor.MouseMove(kPlotLeft + 300);
  EXPECT_EQ(cursor.CursorColumn(), GetParam().grabs ? 300 : 100);
  cursor.MouseUp();
  EXPECT_FALSE(cursor.DragMode());
  cursor.MouseMove(kPlotLeft + 400);
  EXPECT_EQ(cursor.CursorColumn(), GetParam().grabs ? 300 : 100);
}

INSTANTIATE_TEST_SUITE_P(Distances, CursorPressTest,
                         ::testing::Values(Press{0, true}, Press{9, true}, Press{-9, true},
                                           Press{10, false}, Press{-10, false}, Press{200, false}));

TEST(CursorPointTest, PointingPlacesTheLineAtTheNextPress) {
  const CursorFrame frame = Extended();
  const RecordedData data = EveryColumn(frame);
  FakeScroll scroll(ScrollRange(frame));
  ChartCursor cursor(data, scroll);
  cursor.FormRedraw(frame);
  EXPECT_FALSE(cursor.SetCursor(kPlotLeft + 700));
  EXPECT_EQ(cursor.CursorColumn(), 0);

  cursor.PutCursor();
  EXPECT_TRUE(cursor.PointMode());
  cursor.MouseDown(kPlotLeft + 700);
  EXPECT_FALSE(cursor.PointMode());
  EXPECT_FALSE(cursor.DragMode());
  // Right of the middle: the chart scrolls so that the line stands in the middle.
  EXPECT_EQ(cursor.CursorColumn(), 700);
  EXPECT_EQ(cursor.CursorOffset(), 500);
  EXPECT_EQ(cursor.ValueText(0), "700.0");
}

// After pointing left of the middle of a scrolled chart, a step left moves one column: the
// line goes to the middle and the chart scrolls back by the rest.
TEST(CursorPointTest, StepAfterPointingLeftOfTheMiddleKeepsTheColumn) {
  const CursorFrame frame = Extended();
  const RecordedData data = EveryColumn(frame);
  FakeScroll scroll(ScrollRange(frame));
  ChartCursor cursor(data, scroll);
  cursor.FormRedraw(frame);
  for (int i = 0; i < 40; ++i)
    cursor.MoveBy(20);
  ASSERT_EQ(scroll.Position(), 300);
  cursor.PutCursor();
  cursor.MouseDown(scroll.Position() + kPlotLeft + 400);
  ASSERT_EQ(cursor.CursorColumn(), 700);
  cursor.MoveBy(-1);
  EXPECT_EQ(cursor.CursorColumn(), 699);
  EXPECT_EQ(cursor.LineX(), kPlotLeft + scroll.Position() + cursor.CursorOffset());
  EXPECT_EQ(cursor.ValueText(0), "699.0");
}

// ---- The readout belongs to the column under the line ----

// The time shown is column x seconds per pixel + start of the window now shown, and every
// drawn channel shows the value of that column, or nothing where the column has none.
void ExpectReadsItsColumn(const ChartCursor& cursor, const RecordedData& data) {
  const int column = cursor.CursorColumn();
  const int columns = cursor.Columns();
  ASSERT_GE(column, 0);
  if (columns > 0) {
    ASSERT_LT(column, columns);
  }
  const float perPixel =
      columns > 0 ? (data.view.TimeEnd - data.view.TimeStart) / static_cast<float>(columns) : 0.0f;
  const double time = static_cast<double>(column) * perPixel + data.view.TimeStart;
  EXPECT_EQ(cursor.TimeText(), FormatPicture(time, "####0.0#", '.'));
  for (int i = 0; i < cursor.RowCount(); ++i) {
    SCOPED_TRACE(i);
    if (data.header.GraphSet.Select[static_cast<std::size_t>(i)] == 0) continue;
    const auto& cells = data.view.DatMassiv[static_cast<std::size_t>(i)];
    const bool has = static_cast<std::size_t>(column) < cells.size() &&
                     cells[static_cast<std::size_t>(column)] != kNoValue;
    EXPECT_EQ(cursor.ValueText(i),
              has ? FormatPicture(cells[static_cast<std::size_t>(column)], "#####0.0#;;0", '.')
                  : std::string());
  }
}

// A new window of the same recording as a recompute would leave it: column j holds
// `offset` + j, the start aligned to a tick.
void Recompute(RecordedData& d, int columns, float start, float end, float offset) {
  d.view.TimeStart = start;
  d.view.TimeEnd = end;
  d.view.DatMassiv[0].assign(kMaxPlotColumns, kNoValue);
  for (int j = 0; j < columns; ++j)
    d.view.DatMassiv[0][static_cast<std::size_t>(j)] = offset + static_cast<float>(j);
}

struct Readout {
  const char* name;
  bool extended;
  // Moves the cursor and changes what it reads, as the main window would.
  void (*act)(ChartCursor& cursor, RecordedData& data, const CursorFrame& frame);
  int column;  // where the line ends
};

void PrintTo(const Readout& r, std::ostream* os) {
  *os << r.name;
}

int ColumnsOf(const CursorFrame& f) {
  return f.plotRight - f.plotLeft;
}

class CursorReadoutTest : public ::testing::TestWithParam<Readout> {};

TEST_P(CursorReadoutTest, TimeAndValuesAreThoseOfTheColumnUnderTheLine) {
  const Readout& r = GetParam();
  const CursorFrame frame = r.extended ? Extended() : OnScreen();
  RecordedData data = EveryColumn(frame);
  FakeScroll scroll(ScrollRange(frame));
  ChartCursor cursor(data, scroll);
  cursor.FormRedraw(frame);
  r.act(cursor, data, frame);
  EXPECT_EQ(cursor.CursorColumn(), r.column);
  EXPECT_EQ(cursor.LineX(), frame.plotLeft + scroll.Position() + cursor.CursorOffset());
  ExpectReadsItsColumn(cursor, data);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, CursorReadoutTest,
    ::testing::Values(
        Readout{"right_end_extended", true,
                [](ChartCursor& c, RecordedData&, const CursorFrame&) {
                  for (int i = 0; i < 120; ++i)
                    c.MoveBy(20);
                },
                1959},
        Readout{"right_end_on_screen", false,
                [](ChartCursor& c, RecordedData&, const CursorFrame&) {
                  for (int i = 0; i < 60; ++i)
                    c.MoveBy(20);
                  c.MoveBy(1);
                },
                937},
        // The time selection closed by its close box: a new window under a line that stays.
        Readout{"window_changed_line_stays", false,
                [](ChartCursor& c, RecordedData& d, const CursorFrame& f) {
                  c.MoveBy(300);
                  Recompute(d, ColumnsOf(f), 80.0f, 100.0f, 5000.0f);
                  c.FormPaint();
                },
                300},
        // A window shift: the shifted window is laid out before and after its recompute.
        Readout{"window_shift", true,
                [](ChartCursor& c, RecordedData& d, const CursorFrame& f) {
                  c.MoveBy(-1);
                  c.MoveBy(700);
                  d.header.Duration = 100.0f;
                  ShiftTimeWindow(d.view, d.header.Duration, true);
                  c.FormRedraw(f);
                  Recompute(d, ColumnsOf(f), 19.5f, 39.2f, 3000.0f);
                  c.FormPaint();
                  c.FormRedraw(f);
                },
                0},
        // Another recording whose first column holds no sample.
        Readout{"another_recording", true,
                [](ChartCursor& c, RecordedData& d, const CursorFrame& f) {
                  c.MoveBy(400);
                  Recompute(d, ColumnsOf(f), 0.0f, 50.0f, 7.0f);
                  d.view.DatMassiv[0][0] = kNoValue;
                  c.FormPaint();
                  c.FormRedraw(f);
                },
                1},
        // An empty recording: no column holds a value, nothing of the previous one is shown.
        Readout{"empty_recording", true,
                [](ChartCursor& c, RecordedData& d, const CursorFrame& f) {
                  c.MoveBy(400);
                  d.view.DatMassiv[0].assign(kMaxPlotColumns, kNoValue);
                  d.view.TimeStart = 0.0f;
                  d.view.TimeEnd = 0.0f;
                  c.FormPaint();
                  c.FormRedraw(f);
                },
                0},
        // Two drawn channels, the second without samples: the first still reads its column.
        Readout{"second_channel_without_samples", false,
                [](ChartCursor& c, RecordedData& d, const CursorFrame&) {
                  d.header.ChannelCount = 2;
                  d.header.GraphSet.Select[1] = 1;
                  d.view.DatMassiv[1].assign(kMaxPlotColumns, kNoValue);
                  c.FormPaint();
                  c.MoveBy(250);
                },
                250}),
    [](const auto& info) { return std::string(info.param.name); });

// Dragging the line of a scrolled extended chart: the line follows the pointer pixel for
// pixel and the chart stands still under it, event after event.
TEST(CursorDragTest, LineFollowsThePointerInAScrolledChart) {
  const CursorFrame frame = Extended();
  const RecordedData data = EveryColumn(frame);
  FakeScroll scroll(ScrollRange(frame));
  ChartCursor cursor(data, scroll);
  cursor.FormRedraw(frame);
  for (int i = 0; i < 40; ++i)
    cursor.MoveBy(20);
  ASSERT_EQ(scroll.Position(), 300);
  ASSERT_EQ(cursor.CursorOffset(), 500);
  const int start = cursor.LineX();

  cursor.MouseDown(start + 1);
  ASSERT_TRUE(cursor.DragMode());
  for (int dx = 1; dx <= 72; ++dx) {
    // The pointer's image x: its place on the screen plus the scroll position now.
    cursor.MouseMove(start + dx);
    EXPECT_EQ(scroll.Position(), 300);
    EXPECT_EQ(cursor.LineX(), start + dx);
  }
  cursor.MouseUp();
  EXPECT_EQ(cursor.CursorColumn(), 800 + 72);
  ExpectReadsItsColumn(cursor, data);
  // Dragged beyond the visible part, the line stops at its right edge.
  cursor.MouseDown(cursor.LineX());
  cursor.MouseMove(scroll.Position() + kClient + 200);
  EXPECT_EQ(scroll.Position(), 300);
  EXPECT_EQ(cursor.CursorOffset(), 939);
  ExpectReadsItsColumn(cursor, data);
}

// ---- Window shift ----

struct Shift {
  float start, end;
  bool right;
  float newStart, newEnd;
};

class ShiftTest : public ::testing::TestWithParam<Shift> {};

TEST_P(ShiftTest, WindowMovesByItsLengthWithinTheRecording) {
  RecordedView v;
  v.TimeStart = GetParam().start;
  v.TimeEnd = GetParam().end;
  ShiftTimeWindow(v, 100.0, GetParam().right);
  EXPECT_EQ(v.TimeStart, GetParam().newStart);
  EXPECT_EQ(v.TimeEnd, GetParam().newEnd);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShiftTest,
                         ::testing::Values(Shift{10, 20, true, 20, 30},
                                           // Near the end: the span is kept, ending at Duration.
                                           Shift{85, 95, true, 90, 100},
                                           Shift{90, 100, true, 90, 100},
                                           Shift{40, 60, false, 20, 40},
                                           // Near the start: it begins at 0.
                                           Shift{5, 15, false, 0, 10}, Shift{0, 100, false, 0, 100},
                                           // A window of no length stays.
                                           Shift{30, 30, true, 30, 30}));

TEST(CursorKeys, ArrowKeysMoveOneOrTwentyOneSteps) {
  struct Case {
    bool right;
    bool ctrl;
    std::vector<int> steps;
  };
  const Case cases[] = {
      {false, false, {-1}}, {false, true, {-1, -20}}, {true, false, {1}}, {true, true, {1, 20}}};
  for (const auto& c : cases)
    EXPECT_EQ(CursorArrowSteps(c.right, c.ctrl), c.steps) << c.right << c.ctrl;
}

}  // namespace
}  // namespace orv
