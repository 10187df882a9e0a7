// The live graph painted on a real bitmap: the picture the samples build up one column at a
// time equals the whole picture painted again from the run's points, pixel for pixel, from the
// first sample on, after a resize, after new channels or scales, across the wrap and with
// hostile values.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "measure/livegraph.h"
#include "ui/qpaintercanvas_qt.h"

namespace orv {
namespace {

LiveChannel Channel(const char* name, bool selected, double scale, int displ, std::int32_t color) {
  LiveChannel c;
  c.name = name;
  c.unit = "rpm";
  c.selected = selected;
  c.scale = scale;
  c.displ = displ;
  c.color = color;
  return c;
}

std::vector<LiveChannel> ThreeChannels(double scale = 100.0) {
  return {Channel("Engine speed", true, scale, 1, 0x0000FF),
          Channel("Hidden", false, 1.0, 0, 0x00FF00),
          Channel("Boost pressure", true, 200.0, 5, 0xFF00FF)};
}

// A value that wanders, so that the segments climb, fall and cross.
std::vector<double> Wave(int i) {
  return {1500.0 + 900.0 * std::sin(0.05 * i), 3.0 * i, 1100.0 + 700.0 * std::cos(0.11 * i)};
}

// The bitmap the view paints on, its size kept as the graph starts; samples paint into it.
class Picture {
 public:
  void Start(int width, int height) {
    image_ = QImage(width, height, QImage::Format_RGB32);
    image_.fill(Qt::white);
    Paint([&](Canvas& c) { graph.StartDraw(c, width, height); });
  }
  void Sample(const std::vector<double>& values) {
    Paint([&](Canvas& c) { graph.DrawSample(c, values); });
  }
  // The whole picture painted again on a bitmap of another colour, which it must cover.
  QImage Redrawn() const {
    QImage out(image_.size(), QImage::Format_RGB32);
    out.fill(Qt::magenta);
    QPainter painter(&out);
    QPainterCanvas canvas(painter);
    graph.Redraw(canvas);
    canvas.Flush();
    return out;
  }
  const QImage& Image() const { return image_; }

  LiveGraph graph;

 private:
  void Paint(const std::function<void(Canvas&)>& draw) {
    QPainter painter(&image_);
    QPainterCanvas canvas(painter);
    draw(canvas);
    canvas.Flush();
  }
  QImage image_;
};

// The first pixel where two pictures differ, for the failure message.
QString FirstDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return "sizes differ";
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y))
        return QString("(%1, %2): %3 against %4")
            .arg(x)
            .arg(y)
            .arg(a.pixel(x, y), 0, 16)
            .arg(b.pixel(x, y), 0, 16);
  return {};
}

TEST(LiveGraphPicture, SamplesBuildTheSamePictureAsARedraw) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::function<void(Picture&)> steps;
  };
  const Case cases[] = {
      {"grid only", [](Picture&) {}},
      {"first sample", [](Picture& p) { p.Sample(Wave(0)); }},
      {"steady run",
       [](Picture& p) {
         for (int i = 0; i < 200; ++i)
           p.Sample(Wave(i));
       }},
      {"curves on top of one another",
       [](Picture& p) {
         p.graph.SetChannels(
             {Channel("A", true, 10, 2, 0x0000FF), Channel("B", true, 10, 2, 0xFF0000)});
         p.Start(455, 373);
         for (int i = 0; i < 50; ++i)
           p.Sample({double(i % 7), double(i % 5)});
       }},
      {"after a resize",
       [](Picture& p) {
         for (int i = 0; i < 100; ++i)
           p.Sample(Wave(i));
         p.Start(800, 600);
         for (int i = 100; i < 300; ++i)
           p.Sample(Wave(i));
       }},
      {"after new scales and channels",
       [](Picture& p) {
         for (int i = 0; i < 100; ++i)
           p.Sample(Wave(i));
         p.graph.SetChannels(ThreeChannels(10.0));
         p.Start(455, 373);
         for (int i = 0; i < 40; ++i)
           p.Sample(Wave(i));
         std::vector<LiveChannel> two = ThreeChannels();
         two.pop_back();
         two[1].selected = true;
         p.graph.SetChannels(two);
         p.Start(455, 373);
         for (int i = 0; i < 40; ++i)
           p.Sample(Wave(i));
       }},
      {"across the wrap",
       [](Picture& p) {
         for (int i = 0; i < 396 + 37; ++i)
           p.Sample(Wave(i));
       }},
      {"just wrapped",
       [](Picture& p) {
         for (int i = 0; i < 396; ++i)
           p.Sample(Wave(i));
       }},
      {"hostile values",
       [&](Picture& p) {
         p.Sample({nan, inf, -inf});
         p.Sample({1e300, nan, -1e300});
         p.Sample({-inf, 0, inf});
         p.Sample({1000, 1000});  // a missing value counts as 0
       }},
  };
  for (const Case& c : cases) {
    Picture p;
    p.graph.SetChannels(ThreeChannels());
    p.Start(455, 373);
    c.steps(p);
    EXPECT_EQ(FirstDifference(p.Image(), p.Redrawn()).toStdString(), "") << c.name;
  }
}

}  // namespace
}  // namespace orv
