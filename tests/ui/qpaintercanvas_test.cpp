#include "ui/qpaintercanvas_qt.h"

#include <gtest/gtest.h>

#include <QImage>

namespace orv {
namespace {

constexpr QRgb kWhitePixel = 0xFFFFFFFFu;

QImage WhiteImage() {
  QImage image(200, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// Pixels of row y from x0 to x1 that are not white.
int Inked(const QImage& image, int y, int x0, int x1) {
  int n = 0;
  for (int x = x0; x <= x1; ++x)
    if (image.pixel(x, y) != kWhitePixel) ++n;
  return n;
}

// A curve is drawn one pixel column at a time; a dashed pen must still show its gaps, as it
// does on one long line.
TEST(QPainterCanvasTest, DashedCurveOfShortSegmentsKeepsItsPattern) {
  QImage image = WhiteImage();
  {
    QPainter painter(&image);
    QPainterCanvas canvas(painter);
    canvas.SetPen({kBlack, 1, PenStyle::Dash});
    canvas.MoveTo(10, 20);
    for (int x = 11; x <= 190; ++x) {
      canvas.MoveTo(x - 1, 20);  // the renderer moves to the previous point before each segment
      canvas.LineTo(x, 20);
    }
  }
  const int inked = Inked(image, 20, 10, 190);
  EXPECT_GT(inked, 60);
  EXPECT_LT(inked, 170);
}

TEST(QPainterCanvasTest, LinesTextAndRectangleArePaintedBeforeThePainterEnds) {
  QImage image = WhiteImage();
  QPainter painter(&image);
  {
    QPainterCanvas canvas(painter);
    canvas.Rectangle(0, 0, 20, 10, Rgb(0, 0, 255));
    canvas.SetPen({Rgb(255, 0, 0), 1, PenStyle::Solid});
    canvas.Line(30, 30, 100, 30);
    canvas.SetFontColor(Rgb(0, 128, 0));
    canvas.TextOut(120, 5, "Wg");
    canvas.Flush();
  }
  painter.end();
  EXPECT_EQ(image.pixel(10, 5), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(60, 30), qRgb(255, 0, 0));
  bool green = false;
  for (int y = 0; y < 30 && !green; ++y)
    for (int x = 115; x < 160 && !green; ++x)
      green = qGreen(image.pixel(x, y)) > qRed(image.pixel(x, y)) + 40;
  EXPECT_TRUE(green);
}

}  // namespace
}  // namespace orv
