// The live view's moving graph on a recording canvas: geometry, grid, value positions, the
// column advance with its wrap, the torque-limitation text and the window size limits.

#include "measure/livegraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "recording_canvas.h"

namespace orv {
namespace {

using test::RecordingCanvas;
using Op = RecordingCanvas::Op;

// Tests for the live view's scrolling graph, drawn on a RecordingCanvas that stores each drawing
// call as an item the tests filter by Op and inspect. Free functions (LiveGraphGeometry,
// LiveChannels, LimitationText, ClampLiveGraphSize, LiveNameText) are checked against tables of
// inputs. The LiveGraph object is driven in its required order: SetChannels, then StartDraw with
// the image size, then one DrawSample per column. Redraws, channel changes and the wrap are
// checked to restart the run at column 0. Channel builds a LiveChannel whose colour defaults to
// kBlack.
LiveChannel Channel(std::string name, bool selected, double scale, int displ,
                    std::int32_t color = kBlack) {
  LiveChannel c;
  c.name = std::move(name);
  c.selected = selected;
  c.scale = scale;
  c.displ = displ;
  c.color = color;
  return c;
}

TEST(LiveGraphGeometry, FollowsTheImageHeight) {
  struct Case {
    int width, height;
    int left, right, bottom, font;
  };
  // The expected values fit left = 30 + 20k and font = 6 + 2k, both truncated. Right is width - 10
  // and bottom is height - 10; for 453x300 that gives 30 + 16.08 = 46 and 6 + 1.6 = 7.
  const Case cases[] = {
      {455, 373, 50, 445, 363, 8},    // design size: k = 1
      {453, 300, 46, 443, 290, 7},    // k = 0.804
      {300, 100, 35, 290, 90, 6},     // k = 0.268
      {1000, 746, 70, 990, 736, 10},  // k = 2
  };
  for (const auto& c : cases) {
    const LiveGeometry g = LiveGraphGeometry(c.width, c.height);
    // k is the height over the 373-pixel design height; the width does not enter it.
    EXPECT_DOUBLE_EQ(g.k, c.height / 373.0) << c.height;
    EXPECT_EQ(g.left, c.left) << c.height;
    EXPECT_EQ(g.right, c.right) << c.height;
    EXPECT_EQ(g.bottom, c.bottom) << c.height;
    EXPECT_EQ(g.fontSize, c.font) << c.height;
  }
}

TEST(LiveGraphGrid, WhiteImageBlackBorderDottedGreyLines) {
  RecordingCanvas canvas;
  LiveGraph graph;
  graph.StartDraw(canvas, 455, 373);
  ASSERT_FALSE(canvas.items.empty());
  // The first item must be the frame, so that everything after it paints over a white image.
  const auto& frame = canvas.items.front();
  EXPECT_EQ(frame.op, Op::Rectangle);
  EXPECT_EQ(frame.x2, 455);
  EXPECT_EQ(frame.y2, 373);
  EXPECT_EQ(frame.fill, kWhite);
  EXPECT_EQ(frame.pen.color, kBlack);

  const auto lines = canvas.Of(Op::Line);
  ASSERT_EQ(lines.size(), 36u);  // 373 / 10 - 1
  for (std::size_t s = 0; s < lines.size(); ++s) {
    EXPECT_EQ(lines[s].x1, 50);
    EXPECT_EQ(lines[s].x2, 445);
    // Lines climb from the bottom edge (363) one grid step of 10 pixels apart, at the grid pen.
    EXPECT_EQ(lines[s].y1, 363 - 10 * static_cast<int>(s));
    EXPECT_EQ(lines[s].y2, lines[s].y1);
    EXPECT_EQ(lines[s].pen, (CanvasPen{Rgb(128, 128, 128), 1, PenStyle::Dot}));
  }
  EXPECT_EQ(canvas.Font().face, "Arial");
  EXPECT_EQ(canvas.Font().pointSize, 8);
  EXPECT_EQ(canvas.Pen().style, PenStyle::Solid);
  // StartDraw resets the run, so the next sample lands on the first column.
  EXPECT_EQ(graph.Column(), 0);
}

TEST(LiveGraphGrid, ZoomSpreadsTheLines) {
  RecordingCanvas canvas;
  LiveGraph graph;
  graph.StartDraw(canvas, 1000, 746);  // k = 2
  const auto lines = canvas.Of(Op::Line);
  ASSERT_EQ(lines.size(), 36u);
  EXPECT_EQ(lines[1].y1, 716);
  EXPECT_EQ(lines[35].y1, 736 - 700);
  EXPECT_EQ(canvas.Font().pointSize, 10);
}

TEST(LiveGraphValue, ScaleAndDisplacementInGridLines) {
  struct Case {
    int height;
    double scale;
    int displ;
    double value;
    double y;
  };
  // Expected y is bottom - 10k * (value / scale + displ). For the first row: 363 - 10 * (0 / 10 +
  // 2) = 343. For the zoomed row: 736 - 20 * (10 / 10 + 2) = 676.
  const Case cases[] = {
      {373, 10, 2, 0, 343},                         // two grid lines above the bottom
      {373, 10, 2, 10, 333},                        // three
      {373, 10, 2, -20, 363},                       // on the bottom
      {746, 10, 2, 10, 676},                        // zoomed: bottom 736, 3 x 20 pixels
      {373, 0.5, 0, 1, 343},  {373, 0, 0, 5, 313},  // a scale of 0 draws as 1
  };
  for (const auto& c : cases) {
    RecordingCanvas canvas;
    LiveGraph graph;
    graph.SetChannels({Channel("a", true, c.scale, c.displ)});
    graph.StartDraw(canvas, 455, c.height);
    // Y needs StartDraw first, because the bottom and k come from the image size.
    EXPECT_DOUBLE_EQ(graph.Y(0, c.value), c.y) << c.height << " " << c.scale << " " << c.value;
  }
}

TEST(LiveGraphValue, HostileNumbersStayOnValidPixels) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double scale, value;
  };
  // Zero, tiny, infinite, NaN and negative-zero scales meet huge, infinite and NaN values; each
  // must still map to a finite y.
  const Case cases[] = {{0, 1e300}, {1e-300, 1e10}, {inf, 3}, {nan, 3},
                        {1, inf},   {1, -inf},      {1, nan}, {-0.0, 7}};
  for (const auto& c : cases) {
    RecordingCanvas canvas;
    LiveGraph graph;
    graph.SetChannels({Channel("a", true, c.scale, 0)});
    graph.StartDraw(canvas, 455, 373);
    const double y = graph.Y(0, c.value);
    EXPECT_TRUE(std::isfinite(y)) << c.scale << " " << c.value;
    EXPECT_LE(std::fabs(y), 1e6);
    // The first call only starts the column; the second draws a segment, so its dirty rectangle
    // holds the clamped line ends.
    graph.DrawSample(canvas, std::vector<double>{c.value});
    const auto sample = graph.DrawSample(canvas, std::vector<double>{c.value});
    // The repainted region must stay inside the 373-pixel image, whatever the y values were.
    EXPECT_GE(sample.dirty.y1, 0);
    EXPECT_LE(sample.dirty.y2, 373);
  }
}

TEST(LiveGraphChannels, OneForAllTakesTheFirstDisplacement) {
  TSetClass set;
  set.Select = {1, 1, 0};
  set.Scale = {1.0f, 2.5f, 3.0f};
  set.Displ = {3, 7, 9};
  set.Color = {0x0000FF, 0x00FF00, 0xFF0000};
  std::vector<TDataClass> records(3);
  records[0].Name = "Speed";
  records[1].Name = "Load";
  records[2].Name = "Temp";

  // With OneForAll unset, each channel takes its own slot's Select, Scale, Displ and Color, paired
  // with the record's Name.
  auto own = LiveChannels(set, records, 3);
  ASSERT_EQ(own.size(), 3u);
  EXPECT_EQ(own[1].displ, 7);
  EXPECT_EQ(own[2].displ, 9);
  EXPECT_EQ(own[1].name, "Load");
  EXPECT_TRUE(own[1].selected);
  EXPECT_FALSE(own[2].selected);
  EXPECT_DOUBLE_EQ(own[1].scale, 2.5);
  EXPECT_EQ(own[2].color, 0xFF0000);

  // With OneForAll set, every channel takes the displacement of slot 0 (3 here), while the other
  // fields stay per slot.
  set.OneForAll = 1;
  for (const auto& c : LiveChannels(set, records, 3))
    EXPECT_EQ(c.displ, 3) << c.name;
  // Never more channels than records or slots.
  EXPECT_EQ(LiveChannels(set, records, 15).size(), 3u);
  // A negative count gives no channels rather than failing.
  EXPECT_EQ(LiveChannels(set, records, -1).size(), 0u);
}

class LiveGraphRun : public ::testing::Test {
 protected:
  // Channel 1 is unselected; it gets no curve or label, but its position is still followed.
  void SetUp() override {
    graph.SetChannels({Channel("Speed", true, 10, 2, 0x0000FF), Channel("Off", false, 1, 0),
                       Channel("Load", true, 1, 0, 0x00FF00)});
    graph.StartDraw(canvas, 455, 373);
    // The grid's drawing is cleared, so each test sees only the calls its own samples make.
    canvas.items.clear();
  }
  LiveGraph::Sample Feed(double a, double b, double c) {
    return graph.DrawSample(canvas, std::vector<double>{a, b, c});
  }

  RecordingCanvas canvas;
  LiveGraph graph;
};

TEST_F(LiveGraphRun, FirstColumnWritesTheNamesOfSelectedChannels) {
  // Speed: 363 - 10 * (10 / 10 + 2) = 333. Load: 363 - 10 * 4 = 323. The first column places names
  // only.
  const auto sample = Feed(10, 0, 4);
  EXPECT_TRUE(sample.firstColumn);
  EXPECT_TRUE(canvas.Of(Op::Line).empty());
  ASSERT_EQ(canvas.Of(Op::Text).size(), 2u);
  const auto* speed = canvas.FindText("Speed");
  ASSERT_NE(speed, nullptr);
  // "Speed" has no unit, so it is 5 characters of 5 pixels: x = 50 - 25 - 1 = 24, and the text
  // sits 5 pixels above the point.
  EXPECT_EQ(speed->x1, 50 - 5 * 5 - 1);  // ends one pixel left of the graph
  EXPECT_EQ(speed->y1, 333 - 5);
  EXPECT_EQ(speed->font.color, 0x0000FF);
  EXPECT_EQ(speed->font.pointSize, 8);
  EXPECT_EQ(canvas.FindText("Off"), nullptr);
  EXPECT_EQ(graph.Column(), 1);
  EXPECT_EQ(graph.LabelSpot(0).right, 50);
  EXPECT_EQ(graph.LabelSpot(0).bottom, 333);
  // Value 0 at scale 1 and displacement 0 lies on the bottom line.
  EXPECT_DOUBLE_EQ(graph.PreviousY(1), 363);  // unselected channels follow too
}

TEST_F(LiveGraphRun, NextColumnsDrawOneSegmentPerSelectedChannel) {
  Feed(10, 0, 4);
  canvas.items.clear();
  // Speed 0 gives 363 - 20 = 343. Load 5.5 gives 363 - 55 = 308. Each segment joins x 50 to x 51,
  // from the previous y to the new one.
  const auto sample = Feed(0, 0, 5.5);
  EXPECT_FALSE(sample.firstColumn);
  const auto lines = canvas.Of(Op::Line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].x1, 50);
  EXPECT_EQ(lines[0].y1, 333);
  EXPECT_EQ(lines[0].x2, 51);
  EXPECT_EQ(lines[0].y2, 343);
  EXPECT_EQ(lines[0].pen.color, 0x0000FF);
  EXPECT_EQ(lines[1].y1, 323);
  EXPECT_EQ(lines[1].y2, 308);  // trunc(363 - 55)
  EXPECT_EQ(lines[1].pen.color, 0x00FF00);
  EXPECT_TRUE(canvas.Of(Op::Text).empty());
  // Only the new column is repainted, and it holds both segments.
  EXPECT_LE(sample.dirty.x1, 50);
  EXPECT_GE(sample.dirty.x2, 52);
  EXPECT_LE(sample.dirty.x2 - sample.dirty.x1, 4);
  // The dirty rectangle spans both segments' y range (308 to 343) with little slack.
  EXPECT_LE(sample.dirty.y1, 308);
  EXPECT_GE(sample.dirty.y2, 344);
  EXPECT_LE(sample.dirty.y2 - sample.dirty.y1, 40);
  // The label spot follows each channel's latest point.
  EXPECT_EQ(graph.LabelSpot(2).right, 51);
  EXPECT_EQ(graph.LabelSpot(2).bottom, 308);
}

TEST_F(LiveGraphRun, WrapsAfterTheRightEdgeWithoutJoiningTheRuns) {
  // Columns run from x 50 to x 445 inclusive, so 396 samples fill the graph; the 396th is the one
  // that wraps.
  const int samples = 445 - 50 + 1;
  for (int i = 0; i < samples - 1; ++i)
    EXPECT_FALSE(Feed(0, 0, 0).wrapped) << i;
  canvas.items.clear();
  const auto last = Feed(0, 0, 0);
  EXPECT_TRUE(last.wrapped);
  // A wrap repaints the whole width, because the grid is drawn again.
  EXPECT_EQ(last.dirty.x2, 455);
  const auto lines = canvas.Of(Op::Line);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].x2, 445);  // the last column is the right edge
  // The single Rectangle is the fresh frame that clears the old curves.
  EXPECT_EQ(canvas.Of(Op::Rectangle).size(), 1u);
  EXPECT_EQ(graph.Column(), 0);

  canvas.items.clear();
  // After the wrap the run starts over: the next sample is again a names-only first column.
  EXPECT_TRUE(Feed(20, 0, 30).firstColumn);
  EXPECT_TRUE(canvas.Of(Op::Line).empty());
  canvas.items.clear();
  Feed(20, 0, 30);
  const auto fresh = canvas.Of(Op::Line);
  ASSERT_EQ(fresh.size(), 2u);
  EXPECT_EQ(fresh[0].x1, 50);
  EXPECT_EQ(fresh[0].y1, 323);  // from the first new sample, not from the old run's 343
  // Load 30 at scale 1: 363 - 300 = 63.
  EXPECT_EQ(fresh[1].y1, 63);
}

TEST_F(LiveGraphRun, KeepsThePointsOfTheRunUntilItStartsAgain) {
  Feed(10, 0, 4);
  Feed(0, 0, 5.5);
  // Channel 1 is stored too, although it is unselected.
  ASSERT_EQ(graph.Points().size(), 6u);  // one per channel and column
  EXPECT_DOUBLE_EQ(graph.Points()[0], 333);
  EXPECT_DOUBLE_EQ(graph.Points()[5], 308);  // channel 2 of the second column

  // A new size, new channels or the wrap each start a run of their own at the left edge.
  struct Case {
    const char* name;
    std::function<void()> restart;
  };
  const Case cases[] = {
      {"resize", [&] { graph.StartDraw(canvas, 600, 400); }},
      {"new channels", [&] { graph.SetChannels({Channel("Speed", true, 20, 2)}); }},
      {"wrap",
       [&] {
         // Feeds until the 396-column wrap comes, from whatever column the earlier Feed left.
         while (!Feed(1, 1, 1).wrapped) {
         }
       }},
  };
  for (const Case& c : cases) {
    Feed(1, 2, 3);
    c.restart();
    EXPECT_EQ(graph.Column(), 0) << c.name;
    EXPECT_TRUE(graph.Points().empty()) << c.name;
    EXPECT_TRUE(Feed(1, 2, 3).firstColumn) << c.name;
    // One point per channel of the current set; after "new channels" that is 1, and the extra fed
    // values are dropped.
    EXPECT_EQ(graph.Points().size(), graph.Channels().size()) << c.name;
  }
}

TEST(LiveGraphLimitation, StatusBitsNameTheirTexts) {
  const std::vector<std::string> three = {"speed", "boost", "temperature"};
  struct Case {
    int status, count;
    std::vector<std::string> texts;
    std::string want;
  };
  // Bit n of the status names texts[n] when n is below both count and the number of texts: 5 is
  // bits 0 and 2, and -1 sets all bits. A non-zero status keeps the prefix even when no text
  // remains.
  const Case cases[] = {
      {5, 3, three, "Torque limitation by speed; temperature; "},
      {0, 0, {}, "No torque limit"},
      {0, 3, three, "No torque limit"},
      {8, 3, three, "Torque limitation by "},  // a bit without a text
      {7, 2, three, "Torque limitation by speed; boost; "},
      {-1, 40, three, "Torque limitation by speed; boost; temperature; "},  // count beyond texts
      {3, -4, three, "Torque limitation by "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LimitationText(c.status, c.count, c.texts), c.want) << c.status << " " << c.count;

  ParamList list;
  list.LimitCount = 16;
  list.LimitTexts[15] = "last";
  // This overload reads LimitCount and LimitTexts from the ParamList; bit 15 picks the sixteenth
  // text.
  EXPECT_EQ(LimitationText(0x8000, list), "Torque limitation by last; ");
}

TEST(LiveGraphWindowSize, GraphModeLimits) {
  struct Case {
    int w, h, cw, ch;
  };
  // Sizes are clamped between 300x300 and 1500x1000, and a negative width rises to the minimum.
  const Case cases[] = {
      {455, 373, 455, 373}, {100, 100, 300, 300}, {2000, 1200, 1500, 1000}, {-5, 300, 300, 300}};
  for (const auto& c : cases) {
    const LiveSize s = ClampLiveGraphSize(c.w, c.h);
    EXPECT_EQ(s.width, c.cw);
    EXPECT_EQ(s.height, c.ch);
  }
}

// A curve's mark is the whole name with its unit: where the margin cannot hold it, it starts at
// the image's left edge; only a text wider than the image loses its middle. The repainted
// region covers all of it.
TEST(LiveGraphNames, WholeNameAndUnitFromTheLeftEdge) {
  struct Case {
    const char* name;
    const char* unit;
    int imageWidth;
    const char* shown;
    int x;
  };
  // A name that fits the 50-pixel margin ends one pixel left of the graph: "n [rpm]" is 7
  // characters, so x = 50 - 35 - 1 = 14. An empty unit drops the brackets. Longer names start at x
  // 1.
  const Case cases[] = {
      {"n", "rpm", 455, "n [rpm]", 50 - 7 * 5 - 1},
      {"Engine speed", "rpm", 455, "Engine speed [rpm]", 1},
      {"Accelerator pedal", "%", 455, "Accelerator pedal [%]", 1},
      {"Counter", "", 455, "Counter", 50 - 7 * 5 - 1},
      // 300 pixels wide: 289 for the text, 57 characters of 5 pixels.
      {"Exhaust gas temperature before the turbine, bank one, sensor",
       "\xB0"
       "C",
       300,
       "Exhaust gas temperature bef\x85urbine, bank one, sensor [\xB0"
       "C]",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingCanvas canvas;
    LiveGraph graph;
    LiveChannel ch = Channel(c.name, true, 1, 2);
    ch.unit = c.unit;
    graph.SetChannels({ch});
    graph.StartDraw(canvas, c.imageWidth, 373);
    const auto sample = graph.DrawSample(canvas, std::vector<double>{0});
    const auto texts = canvas.Of(Op::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, c.shown);
    EXPECT_EQ(texts[0].x1, c.x);
    // The mark may run past the graph's left edge, but never into the last 10 pixels of the image.
    EXPECT_LE(texts[0].x1 + canvas.TextWidth(texts[0].text), c.imageWidth - 10);
    EXPECT_GE(sample.dirty.x2, texts[0].x1 + canvas.TextWidth(texts[0].text));
  }
}

TEST(LiveGraphNames, ChannelsCarryTheUnitOfTheChosenSystem) {
  TDataClass t;
  t.Name = "Coolant";
  t.MetricUnit =
      "\xB0"
      "C";
  t.AmericanUnit =
      "\xB0"
      "F";
  TSetClass set;
  set.Select[0] = 1;
  const std::vector<TDataClass> records{t};
  // The unit system chooses MetricUnit or AmericanUnit for each channel.
  EXPECT_EQ(LiveChannels(set, records, 1, kUnitsMetric)[0].unit,
            "\xB0"
            "C");
  EXPECT_EQ(LiveChannels(set, records, 1, kUnitsAmerican)[0].unit,
            "\xB0"
            "F");
  // LiveNameText builds the mark text as the name followed by the unit in square brackets.
  EXPECT_EQ(LiveNameText(LiveChannels(set, records, 1, kUnitsAmerican)[0]),
            "Coolant [\xB0"
            "F]");
}

}  // namespace
}  // namespace orv
