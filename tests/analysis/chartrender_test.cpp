/*
 * Checks how the chart renderer lays out and draws a recording, by the numbers it produces.
 * LayoutChart fills a ChartLayout from the box size, the data and the mode. Draw then writes every
 * line, rectangle and text onto a RecordingCanvas, and the tests read that list back. The fixture
 * holds three channels, of which only rpm and temp are selected and only rpm has an axis. Each
 * channel has a few values in otherwise kNoValue columns, laid out for a 122 x 615 box in "On
 * screen width". Tests pick items by pen or font colour and check coordinates traced from those
 * layout numbers; the last ones feed broken inputs and check the output stays bounded.
 */
#include "analysis/chartrender.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "recording_canvas.h"

namespace orv {
namespace {

using test::RecordingCanvas;
using Op = RecordingCanvas::Op;
using Item = RecordingCanvas::Item;

// Each channel has its own colour, so Lines and Texts can pick one channel's items out of the
// canvas by colour alone.
constexpr std::int32_t kRed = Rgb(255, 0, 0);
constexpr std::int32_t kGreen = Rgb(0, 255, 0);
constexpr std::int32_t kBlue = Rgb(0, 0, 255);

// Compares line end points as a whole; the operator<< below lets gtest print a failing segment
// readably.
struct Seg {
  int x1, y1, x2, y2;
  bool operator==(const Seg&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seg& s) {
  return os << "(" << s.x1 << "," << s.y1 << ")-(" << s.x2 << "," << s.y2 << ")";
}

// Three channels over a 40-column plot: PlotLeft 60 (one axis), PlotRight 100, Baseline 570,
// PlotHeight 555, DivisionPx 10. A window of 100 s in ten ticks of 4 pixels.
class ChartRenderTest : public ::testing::Test {
 protected:
  RecordedData data;
  ChartLayout layout;
  ChartStyle style;
  RecordingCanvas canvas;

  // The header's IdentWords and date come out in the drawn header as "05.03.2024" and "7/520.2.1",
  // which BackgroundFirstThenHeaderAndCodes checks.
  ChartRenderTest() {
    RecordedHeader& h = data.header;
    h.ChannelCount = 3;
    h.RecordDay = 5;
    h.RecordMonth = 3;
    h.RecordYear = 2024;
    h.IdentWords = {520, 1, 2, 7};
    data.fileTitle = "run.dat";
    const char* names[] = {"rpm", "temp", "boost"};
    for (int i = 0; i < 3; ++i)
      h.Channels[i].Name = names[i];
    TSetClass& g = h.GraphSet;
    // Only rpm and temp are drawn, and only rpm gets a value axis. Displ lifts a channel's zero
    // line by that many divisions of 10 px: rpm sits at 570 - 10 = 560, temp at 570 - 20 = 550.
    g.Select = {1, 1, 0};
    g.Axis = {1, 0, 0};
    g.Scale = {100.0f, 10.0f, 1.0f};
    g.Displ = {1, 2, 0};
    g.Color = {kRed, kGreen, kBlue};
    // LineStyle 1 is what makes temp's curve dashed in CurvesBridgeNoValueColumns.
    g.LineStyle = {0, 1, 2};
    // Every column starts as kNoValue, so only the cells set by Put hold values and the curves
    // have gaps to bridge.
    for (auto& column : data.view.DatMassiv)
      column.assign(kMaxPlotColumns, kNoValue);
    Put(0, {{0, 250.0f}, {3, 50.0f}, {4, 120.0f}});
    Put(1, {{0, -5.0f}, {1, -15.0f}, {39, -10.0f}});
    Put(2, {{0, 1.0f}, {5, 2.0f}});
    // Ten ticks of 10 s at 4 px each span 40 px, the plot's width from PlotLeft 60 to PlotRight
    // 100.
    data.view.TimeStart = 0.0f;
    data.view.TimeEnd = 100.0f;
    data.view.TickStep = 10.0;
    data.view.TickCount = 10.0f;
    data.view.TickPx = 4.0f;
    // The layout is computed after the graph set is filled, because PlotLeft depends on the Axis
    // flags.
    Layout();
  }

  void Put(int channel, std::initializer_list<std::pair<int, float>> cells) {
    for (const auto& [j, v] : cells)
      data.view.DatMassiv[channel][j] = v;
  }
  // In "On screen width" the plot ends 22 px short of the box (122 -> 100, 800 -> 778). The
  // baseline lies 45 px above the box bottom (615 -> 570, 600 -> 555).
  void Layout() { LayoutChart(layout, 122, 615, data, kGraphOnScreenWidth); }
  void Render(int target = kTargetScreen, float sx = 1.0f, float sy = 1.0f, float ox = 0.0f,
              float oy = 0.0f) {
    // The canvas is cleared first, so items hold only this drawing and tests that render twice see
    // only the second one.
    canvas.items.clear();
    Draw(canvas, target, sx, sy, ox, oy, data, layout, style);
  }

  // Lines drawn with a pen of this colour and width, in drawing order.
  std::vector<Seg> Lines(std::int32_t color, int width) const {
    std::vector<Seg> out;
    for (const Item& i : canvas.items)
      if (i.op == Op::Line && i.pen.color == color && i.pen.width == width)
        out.push_back({i.x1, i.y1, i.x2, i.y2});
    return out;
  }
  std::vector<const Item*> Texts(std::int32_t fontColor) const {
    std::vector<const Item*> out;
    for (const Item& i : canvas.items)
      if (i.op == Op::Text && i.font.color == fontColor) out.push_back(&i);
    return out;
  }
  // Grey lines are the dotted grid, or the solid tick marks when the grid is toggled off.
  std::vector<const Item*> GridLines() const {
    std::vector<const Item*> out;
    for (const Item& i : canvas.items)
      if (i.op == Op::Line && i.pen.color == kGrey) out.push_back(&i);
    return out;
  }
};

TEST_F(ChartRenderTest, LayoutFromTheWindow) {
  // PlotLeft 60 is the 40 px margin plus one 20 px axis slot for rpm.
  EXPECT_EQ(layout.PlotLeft, 60);
  EXPECT_EQ(layout.PlotRight, 100);
  EXPECT_EQ(layout.Baseline, 570);
  EXPECT_EQ(layout.PlotHeight, 555);
  EXPECT_EQ(layout.DivisionPx, 10);
}

// PlotLeft is 40 plus 20 for each channel below ChannelCount whose Axis flag is set, selected or
// not; {1,1,1,1} with 3 channels gives 100. Extended mode doubles the width (800 -> 1600) but
// stops at 10000 columns, so 6000 gives 10040. A box too narrow or too small clamps PlotRight to
// PlotLeft rather than going below it.
TEST_F(ChartRenderTest, LayoutTable) {
  struct Case {
    std::array<std::int32_t, 15> axis;
    int channels, mode, width, height;
    int left, right, baseline, divisionPx;
  };
  const Case cases[] = {
      {{}, 3, kGraphExtended, 800, 600, 40, 1600, 540, 9},             // no axis: PlotLeft 40
      {{}, 3, kGraphOnScreenWidth, 800, 600, 40, 778, 555, 9},         // fits the window
      {{0, 0, 1}, 3, kGraphOnScreenWidth, 800, 600, 60, 778, 555, 9},  // unselected axis counts
      {{1, 1, 1, 1}, 3, kGraphExtended, 800, 600, 100, 1600, 540, 9},  // slot 3 is past N
      {{1, 1, 1, 1, 1}, 15, kGraphExtended, 800, 600, 140, 1600, 540, 9},
      {{}, 3, kGraphExtended, 6000, 1500, 40, 10040, 1440, 27},  // at most 10000 columns
      {{1}, 3, kGraphOnScreenWidth, 10, 100, 60, 60, 55, -1},    // never negative columns
      {{}, 3, kGraphExtended, -50, 0, 40, 40, -60, -2},
      {{}, 3, 7, 800, 600, 40, 778, 555, 9},  // any mode but 0 fits the window
  };
  for (const Case& c : cases) {
    data.header.ChannelCount = c.channels;
    data.header.GraphSet.Axis = c.axis;
    ChartLayout l;
    LayoutChart(l, c.width, c.height, data, c.mode);
    SCOPED_TRACE(testing::Message() << "width " << c.width << " mode " << c.mode);
    EXPECT_EQ(l.PlotLeft, c.left);
    EXPECT_EQ(l.PlotRight, c.right);
    EXPECT_EQ(l.Baseline, c.baseline);
    EXPECT_EQ(l.PlotHeight, c.baseline - 15);
    EXPECT_EQ(l.DivisionPx, c.divisionPx);
    EXPECT_EQ(l.BoxClientWidth, c.width);
    EXPECT_EQ(l.BoxHeight, c.height);
    // Whatever the box, the column count stays within 0 and kMaxPlotColumns, so the column arrays
    // are never indexed past their size.
    EXPECT_GE(l.Columns(), 0);
    EXPECT_LE(l.Columns(), kMaxPlotColumns);
  }
}

TEST_F(ChartRenderTest, BackgroundFirstThenHeaderAndCodes) {
  data.header.ErrorCodes = {"17", "243"};
  Render();
  ASSERT_FALSE(canvas.items.empty());
  // The background rectangle must be the first item, so everything else is painted over it.
  const Item& bg = canvas.items[0];
  EXPECT_EQ(bg.op, Op::Rectangle);
  EXPECT_EQ(Seg({bg.x1, bg.y1, bg.x2, bg.y2}), Seg({0, 0, 120, 615}));
  EXPECT_EQ(bg.fill, kBlack);
  EXPECT_EQ(bg.pen.color, kWhite);

  const Item* header = canvas.FindText("Recorded at: 05.03.2024 ; ''run.dat'' ; 7/520.2.1");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->x1, 5);
  EXPECT_EQ(header->y1, 2);
  EXPECT_EQ(header->font, (CanvasFont{"Pragmatica", 7, false, false, false, kWhite}));
  const Item* code = canvas.FindText("Code No: ");
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->x1, 2);
  EXPECT_EQ(code->y1, 12);
  // A second code lies below and indented from the "Code No: " caption at (2, 12).
  const Item* c1 = canvas.FindText("243");
  ASSERT_NE(c1, nullptr);
  EXPECT_EQ(c1->x1, 12);
  EXPECT_EQ(c1->y1, 32);
  EXPECT_NE(canvas.FindText("17"), nullptr);

  data.header.ErrorCodes.clear();
  // With no codes the caption disappears; colorToggle swaps to a white fill and a black header.
  style.colorToggle = true;
  Render();
  EXPECT_EQ(canvas.FindText("Code No: "), nullptr);
  EXPECT_EQ(canvas.items[0].fill, kWhite);
  EXPECT_EQ(canvas.items[1].font.color, kBlack);  // the header in black on white
}

TEST_F(ChartRenderTest, TimeAxisCaptionAndTitle) {
  data.header.GraphSet.Title = "Run 1";
  Render();
  // The time axis runs from 10 to PlotRight + 10 on the baseline. Its arrow head is two strokes
  // going back 5 px and 2 px up and down from the tip at 110.
  const std::vector<Seg> axis = Lines(kWhite, 2);
  const std::vector<Seg> expected = {
      {10, 570, 110, 570}, {105, 568, 110, 570}, {110, 570, 105, 572}};
  EXPECT_EQ(axis, expected);

  const Item* seconds = canvas.FindText("Seconds");
  ASSERT_NE(seconds, nullptr);
  EXPECT_EQ(seconds->x1, 100 - 35);
  EXPECT_EQ(seconds->y1, 582);
  EXPECT_EQ(seconds->font.pointSize, 6);

  const Item* title = canvas.FindText("Run 1");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->x1, 50 - 28 / 2);  // width 25 + 3
  EXPECT_EQ(title->y1, 585);
  EXPECT_EQ(title->font, (CanvasFont{"Pragmatica", 10, true, true, true, kWhite}));
}

// Each case gives TickCount + 1 labels at y 575, the i-th centred on PlotLeft + i * TickPx with 5
// px per character. For example, "10" at x 64 starts at 64 - 2 * 5 / 2 = 59. Labels use the
// style's decimal separator. In the 37 s case only the first four labels are compared.
TEST_F(ChartRenderTest, TimeTickLabels) {
  struct Case {
    float start;
    double step;
    float count, px;
    char sep;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {0.0f,
       10.0,
       10.0f,
       4.0f,
       '.',
       {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100"}},
      {0.0f,
       0.1,
       40.0f,
       1.0f,
       '.',
       {"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"}},
      {12.0f, 0.5, 4.0f, 10.0f, ',', {"12,0", "12,5", "13,0", "13,5", "14,0"}},
      {0.0f, 37.0 / 30.0, 30.0f, 40.0f / 30.0f, '.', {"0", "1.2", "2.5", "3.7"}},  // 37 s
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labels[1]);
    data.view.TimeStart = c.start;
    data.view.TickStep = c.step;
    data.view.TickCount = c.count;
    data.view.TickPx = c.px;
    style.decimalSeparator = c.sep;
    Render();
    std::vector<const Item*> labels;
    for (const Item& i : canvas.items)
      if (i.op == Op::Text && i.y1 == 575) labels.push_back(&i);
    ASSERT_EQ(labels.size(), static_cast<std::size_t>(c.count) + 1);
    for (std::size_t i = 0; i < c.labels.size(); ++i) {
      EXPECT_EQ(labels[i]->text, c.labels[i]);
      const int x = static_cast<int>(60 + i * c.px);
      EXPECT_EQ(labels[i]->x1, x - static_cast<int>(c.labels[i].size()) * 5 / 2);
      EXPECT_EQ(labels[i]->font.pointSize, 6);
    }
  }
  // The 4 s window ends at its last tick.
  data.view = {};
  data.view.TickStep = 0.1;
  data.view.TickCount = 40.0f;
  data.view.TickPx = 1.0f;
  for (auto& column : data.view.DatMassiv)
    column.assign(kMaxPlotColumns, kNoValue);
  style.decimalSeparator = '.';
  Render();
  const Item* last = canvas.FindText("4.0");
  ASSERT_NE(last, nullptr);
  // With TickStart 0, forty ticks of 0.1 s at 1 px end at 100, and "4.0" centred there starts at
  // 100 - 3 * 5 / 2 = 93.
  EXPECT_EQ(last->x1, 100 - 7);
}

TEST_F(ChartRenderTest, GridToggleShowsDottedGridOrTickMarks) {
  Render();
  std::vector<const Item*> grid = GridLines();
  int vertical = 0, horizontal = 0;
  for (const Item* i : grid) {
    EXPECT_EQ(i->pen.style, PenStyle::Dot);
    if (i->x1 == i->x2) {
      ++vertical;
      // Vertical grid lines run from the plot top (Baseline - PlotHeight = 15) down to 575, one
      // per tick, 11 in all.
      EXPECT_EQ(i->y1, 570 - 555);
      EXPECT_EQ(i->y2, 575);
    } else {
      EXPECT_EQ(i->y1, i->y2);
      EXPECT_EQ(i->x1, 60);
      EXPECT_EQ(i->x2, 100);
      EXPECT_EQ(i->y1, 570 - horizontal * 10);
      ++horizontal;
    }
  }
  EXPECT_EQ(vertical, 11);
  EXPECT_EQ(horizontal, 56);  // 0, 10, ..., 550 above the baseline

  // With gridToggle set, only short solid tick marks from 565 to 575 are drawn at each tick x, and
  // no dotted pen is used anywhere.
  style.gridToggle = true;
  Render();
  grid = GridLines();
  ASSERT_EQ(grid.size(), 11u);
  for (std::size_t i = 0; i < grid.size(); ++i) {
    EXPECT_EQ(Seg({grid[i]->x1, grid[i]->y1, grid[i]->x2, grid[i]->y2}),
              Seg({60 + 4 * static_cast<int>(i), 565, 60 + 4 * static_cast<int>(i), 575}));
    EXPECT_EQ(grid[i]->pen.style, PenStyle::Solid);
  }
  for (const Item& i : canvas.items)
    EXPECT_NE(i.pen.style, PenStyle::Dot) << i.x1 << "," << i.y1;
}

TEST_F(ChartRenderTest, CurvesBridgeNoValueColumns) {
  // Segments join consecutive columns that hold values, skipping kNoValue ones, then run flat from
  // the last value to PlotRight. rpm 250 at column 0 gives 560 - 250 * 10 / 100 = 535, and 50 at
  // column 3 gives 555.
  Render();
  // rpm: y = 570 - 10 - 10 * v / 100.
  const std::vector<Seg> rpm = {{60, 535, 63, 555}, {63, 555, 64, 548}, {64, 548, 100, 548}};
  EXPECT_EQ(Lines(kRed, 1), rpm);
  // temp: y = 570 - 20 - 10 * v / 10, dashed.
  const std::vector<Seg> temp = {{60, 555, 61, 565}, {61, 565, 99, 560}, {99, 560, 100, 560}};
  EXPECT_EQ(Lines(kGreen, 1), temp);
  for (const Item& i : canvas.items)
    if (i.op == Op::Line && i.pen.color == kGreen && i.pen.width == 1) {
      EXPECT_EQ(i.pen.style, PenStyle::Dash);
    }
  // Names right-aligned at PlotLeft - 2, 5 pixels above the first value.
  const std::vector<const Item*> red = Texts(kRed);
  ASSERT_FALSE(red.empty());
  EXPECT_EQ(red.back()->text, "rpm");
  EXPECT_EQ(red.back()->x1, 58 - 15);
  EXPECT_EQ(red.back()->y1, 530);
  const Item* temp_name = canvas.FindText("temp");
  ASSERT_NE(temp_name, nullptr);
  EXPECT_EQ(temp_name->x1, 58 - 20);
  EXPECT_EQ(temp_name->y1, 550);
  EXPECT_EQ(temp_name->font.color, kGreen);
  // The unselected channel draws nothing at all.
  for (const Item& i : canvas.items) {
    EXPECT_NE(i.op == Op::Line ? i.pen.color : i.font.color, kBlue);
  }
  EXPECT_EQ(canvas.FindText("boost"), nullptr);
}

TEST_F(ChartRenderTest, CurveWithoutValuesOrStartingLate) {
  // rpm has no value at all: no curve, yet its axis is still drawn with its name and a lone "0"
  // label.
  data.view.DatMassiv[0].assign(kMaxPlotColumns, kNoValue);
  Put(1, {{0, kNoValue}});
  Render();
  EXPECT_TRUE(Lines(kRed, 1).empty());
  const std::vector<const Item*> red = Texts(kRed);  // the axis with its name and "0" only
  ASSERT_EQ(red.size(), 2u);
  EXPECT_EQ(red[1]->text, "0");
  // A window whose first column is empty starts the curve at its first value.
  const std::vector<Seg> temp = {{61, 565, 99, 560}, {99, 560, 100, 560}};
  EXPECT_EQ(Lines(kGreen, 1), temp);
  const Item* name = canvas.FindText("temp");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->y1, 560);
}

// The axis sits at x 20, PlotLeft - 40, and rises from the zero line at 560. The top is 7 px above
// the highest whole division: 250 / 100 = 2.5 divisions, whole 2, so 540 - 7 = 533. Labels end at
// x 17, so "0" starts at 12 and "100" at 2. The name stands 20 px above the tip.
TEST_F(ChartRenderTest, ValueAxisOfAChannel) {
  Render();
  const std::vector<Seg> red = Lines(kRed, 2);
  const std::vector<Seg> expected = {
      {60, 560, 100, 560},                      // zero line
      {20, 560, 20, 533},                       // axis from the zero line up to 7 above division 2
      {17, 540, 20, 533},  {20, 533, 22, 540},  // arrow head
      {18, 560, 23, 560},  {18, 550, 23, 550}, {18, 540, 23, 540},  // ticks
  };
  EXPECT_EQ(red, expected);
  const std::vector<const Item*> texts = Texts(kRed);
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[0]->text, "rpm");
  EXPECT_EQ(texts[0]->x1, 20 - (15 - 3));
  EXPECT_EQ(texts[0]->y1, 513);
  const struct {
    const char* text;
    int x, y;
  } labels[] = {{"0", 12, 560}, {"100", 2, 550}, {"200", 2, 540}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(texts[1 + i]->text, labels[i].text);
    EXPECT_EQ(texts[1 + i]->x1, labels[i].x);
    EXPECT_EQ(texts[1 + i]->y1, labels[i].y);
    EXPECT_EQ(texts[1 + i]->font.pointSize, 6);
  }
}

// The first four red width-2 lines are the zero line, the axis and the two arrow strokes; the
// ticks follow, one per label. For example, 1.2 at scale 0.5 is 2.4 divisions, giving labels 0,
// 0.5 and 1 and an axis from 570 up to 550 - 7 = 543.
TEST_F(ChartRenderTest, AxisRangesFollowTheValues) {
  struct Case {
    std::vector<float> values;
    float scale;
    int displ;
    Seg axis;  // x 20
    std::vector<std::pair<std::string, int>> labels;
  };
  const Case cases[] = {
      // positive only: from the zero line up to 7 above the highest whole division
      {{250, 120}, 100, 1, {20, 560, 20, 533}, {{"0", 560}, {"100", 550}, {"200", 540}}},
      // negative only: from the lowest whole division up to 7 above the zero line
      {{-250, -120}, 100, 5, {20, 540, 20, 513}, {{"-200", 540}, {"-100", 530}, {"0", 520}}},
      // both: a part division below zero does not count
      {{-50, 320},
       100,
       2,
       {20, 550, 20, 513},
       {{"0", 550}, {"100", 540}, {"200", 530}, {"300", 520}}},
      {{1.2f}, 0.5f, 0, {20, 570, 20, 543}, {{"0", 570}, {"0.5", 560}, {"1", 550}}},
      // a scale of 0 (a broken graph set) counts as 1
      {{2.5f}, 0.0f, 0, {20, 570, 20, 543}, {{"0", 570}, {"1", 560}, {"2", 550}}},
      {{2.5f},
       std::numeric_limits<float>::quiet_NaN(),
       0,
       {20, 570, 20, 543},
       {{"0", 570}, {"1", 560}, {"2", 550}}},
      // NoValue never widens the range
      {{kNoValue, 90}, 100, 0, {20, 570, 20, 563}, {{"0", 570}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labels.back().first);
    data.view.DatMassiv[0].assign(kMaxPlotColumns, kNoValue);
    for (std::size_t j = 0; j < c.values.size(); ++j)
      data.view.DatMassiv[0][j] = c.values[j];
    data.header.GraphSet.Scale[0] = c.scale;
    data.header.GraphSet.Displ[0] = c.displ;
    Render();
    const std::vector<Seg> red = Lines(kRed, 2);
    ASSERT_EQ(red.size(), 4 + c.labels.size());
    EXPECT_EQ(red[1], c.axis);
    std::vector<const Item*> texts = Texts(kRed);
    ASSERT_EQ(texts.size(), c.labels.size() + 2);  // axis name, labels, curve name
    for (std::size_t i = 0; i < c.labels.size(); ++i) {
      EXPECT_EQ(texts[1 + i]->text, c.labels[i].first);
      EXPECT_EQ(texts[1 + i]->y1, c.labels[i].second);
      EXPECT_EQ(red[4 + i], Seg({18, c.labels[i].second, 23, c.labels[i].second}));
    }
  }
}

// The unselected boost still takes an axis slot, widening PlotLeft to 80. rpm's axis moves to the
// slot next to the plot at PlotLeft - 40 = 40, and slot x 20 stays empty.
TEST_F(ChartRenderTest, AxisOnUnselectedChannelOnlyReservesItsSlot) {
  data.header.GraphSet.Axis[2] = 1;  // "boost" is not selected
  Layout();
  EXPECT_EQ(layout.PlotLeft, 80);
  Render();
  const std::vector<Seg> red = Lines(kRed, 2);
  ASSERT_GE(red.size(), 2u);
  EXPECT_EQ(red[1], Seg({40, 560, 40, 533}));  // the first axis slot, next to the plot
  for (const Item& i : canvas.items) {
    EXPECT_NE(i.op == Op::Line ? i.pen.color : i.font.color, kBlue);
    if (i.op == Op::Line && i.x1 == i.x2) {
      EXPECT_NE(i.x1, 20);  // no second axis
    }
  }
}

// The shared zero line uses channel 0's Displ of 3, so 570 - 30 = 540. temp draws against it
// without its own zero line: -5 at scale 10 is one 10 px division per 10, so y = 540 + 5 = 545.
TEST_F(ChartRenderTest, OneForAllSharesChannelZerosDisplacement) {
  TSetClass& g = data.header.GraphSet;
  g.OneForAll = 1;
  g.Select[0] = 0;
  g.Displ[0] = 3;
  Render();
  // A dashed fg line two device pixels thick at channel 0's zero, though channel 0 is hidden.
  std::vector<Seg> shared;
  for (const Item& i : canvas.items)
    if (i.op == Op::Line && i.pen.color == kWhite && i.pen.style == PenStyle::Dash) {
      EXPECT_EQ(i.pen.width, 1);
      shared.push_back({i.x1, i.y1, i.x2, i.y2});
    }
  const std::vector<Seg> expected = {{60, 540, 100, 540}, {60, 541, 100, 541}};
  EXPECT_EQ(shared, expected);
  // No zero line of its own for "temp", and its curve sits on the shared zero: 540 - v.
  EXPECT_TRUE(Lines(kGreen, 2).empty());
  const std::vector<Seg> temp = Lines(kGreen, 1);
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp[0], Seg({60, 545, 61, 555}));
  EXPECT_TRUE(Lines(kRed, 1).empty());
}

// Printer coordinates are scale times base pixel plus offset, truncated toward zero. rpm's (60,
// 535) at scale 2 and offset (30, 40) gives (150, 1110); at 1.5, 535 becomes 802.5 and is drawn at
// 802. The background always starts at (0, 0), offset or not.
TEST_F(ChartRenderTest, DeviceTransform) {
  struct Case {
    float sx, sy, ox, oy;
    Seg firstRpm;  // (60, 535) -> (63, 555) in base pixels
    int axisNameX, secondsX, secondsY, headerX;
    Seg background;
  };
  const Case cases[] = {
      {2.0f, 2.0f, 30.0f, 40.0f, {150, 1110, 156, 1150}, 58, 195, 1204, 35, {0, 0, 270, 1270}},
      {1.5f, 1.5f, 0.0f, 0.0f, {90, 802, 94, 832}, 18, 115, 873, 5, {0, 0, 180, 922}},
      // truncation toward zero: the axis name's -12.5 becomes -12
      {1.0f, 1.0f, -20.5f, 0.0f, {39, 535, 42, 555}, -12, 44, 582, -15, {0, 0, 99, 615}},
      // a scale of 0, NaN or infinity draws as on screen
      {0.0f,
       std::numeric_limits<float>::quiet_NaN(),
       0.0f,
       0.0f,
       {60, 535, 63, 555},
       8,
       65,
       582,
       5,
       {0, 0, 120, 615}},
      {std::numeric_limits<float>::infinity(),
       1.0f,
       std::numeric_limits<float>::infinity(),
       0.0f,
       {60, 535, 63, 555},
       8,
       65,
       582,
       5,
       {0, 0, 120, 615}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sx << " " << c.ox);
    Render(kTargetPrinter, c.sx, c.sy, c.ox, c.oy);
    const Item& bg = canvas.items[0];
    EXPECT_EQ(Seg({bg.x1, bg.y1, bg.x2, bg.y2}), c.background);
    const std::vector<Seg> rpm = Lines(kRed, 1);
    ASSERT_FALSE(rpm.empty());
    EXPECT_EQ(rpm[0], c.firstRpm);
    const std::vector<const Item*> red = Texts(kRed);
    ASSERT_FALSE(red.empty());
    EXPECT_EQ(red[0]->x1, c.axisNameX);
    const Item* seconds = canvas.FindText("Seconds");
    ASSERT_NE(seconds, nullptr);
    EXPECT_EQ(seconds->x1, c.secondsX);
    EXPECT_EQ(seconds->y1, c.secondsY);
    EXPECT_EQ(canvas.items[1].x1, c.headerX);
  }
}

// The preview shrinks tick labels, axis labels and curve names to 5 pt, while "Seconds" stays at 6
// pt and the header at 7 pt.
TEST_F(ChartRenderTest, PreviewUsesSmallerLabels) {
  Render(kTargetPreview);
  EXPECT_EQ(canvas.FindText("Seconds")->font.pointSize, 6);
  EXPECT_EQ(canvas.FindText("100")->font.pointSize, 5);  // time tick and axis labels
  EXPECT_EQ(canvas.FindText("200")->font.pointSize, 5);
  EXPECT_EQ(canvas.FindText("temp")->font.pointSize, 5);
  EXPECT_EQ(canvas.items[1].font.pointSize, 7);  // header
}

// Each case breaks a copy of the data or layout, then draws at scales 1, 0, NaN, infinity and
// 1e30. The item count must stay under 200000, and each item's x1 and y2 within kChartCoordLimit +
// 1.
TEST_F(ChartRenderTest, HostileInputsStayBounded) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    void (*change)(RecordedData&, ChartLayout&);
  };
  const Case cases[] = {
      {"huge values",
       [](RecordedData& d, ChartLayout&) {
         d.view.DatMassiv[0][1] = 3e38f;
         d.view.DatMassiv[0][2] = -3e38f;
         d.header.GraphSet.Scale[0] = 1e-30f;
       }},
      {"infinite values",
       [](RecordedData& d, ChartLayout&) {
         d.view.DatMassiv[0][1] = std::numeric_limits<float>::infinity();
         d.view.DatMassiv[1][1] = std::numeric_limits<float>::quiet_NaN();
       }},
      {"wild displacement",
       [](RecordedData& d, ChartLayout&) {
         d.header.GraphSet.Displ = {std::numeric_limits<std::int32_t>::max(),
                                    std::numeric_limits<std::int32_t>::min()};
       }},
      {"negative scale", [](RecordedData& d, ChartLayout&) { d.header.GraphSet.Scale[0] = -50; }},
      {"too many channels",
       [](RecordedData& d, ChartLayout&) {
         d.header.ChannelCount = 99;
         d.header.GraphSet.Select.fill(1);
         d.header.GraphSet.Axis.fill(1);
       }},
      {"no columns yet",
       [](RecordedData& d, ChartLayout&) {
         for (auto& column : d.view.DatMassiv)
           column.clear();
       }},
      {"broken ticks",
       [](RecordedData& d, ChartLayout&) {
         d.view.TickCount = 1e30f;
         d.view.TickPx = std::numeric_limits<float>::quiet_NaN();
         d.view.TickStep = 0.0;
       }},
      {"window too low",
       [](RecordedData& d, ChartLayout& l) { LayoutChart(l, 300, 60, d, kGraphExtended); }},
      {"plot wider than its arrays",
       [](RecordedData& d, ChartLayout& l) {
         l.PlotRight = 1000000;
         d.view.DatMassiv[0].resize(5, 1.0f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Working on copies keeps the fixture's data and layout unchanged for the next case.
    RecordedData d = data;
    ChartLayout l = layout;
    c.change(d, l);
    for (float s : {1.0f, 0.0f, nan, inf, 1e30f}) {
      canvas.items.clear();
      Draw(canvas, kTargetScreen, s, s, 0.0f, 0.0f, d, l, style);
      // The count limit catches a loop driven by a huge tick count or plot width; the coordinate
      // checks catch values that would overflow when cast to int.
      EXPECT_LT(canvas.items.size(), 200000u);
      for (const Item& i : canvas.items) {
        EXPECT_LE(std::abs(static_cast<long long>(i.x1)), kChartCoordLimit + 1LL);
        EXPECT_LE(std::abs(static_cast<long long>(i.y2)), kChartCoordLimit + 1LL);
      }
    }
  }
}

}  // namespace
}  // namespace orv
