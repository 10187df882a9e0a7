// The image control paints the parts of its bitmap it is asked for, and white where the widget
// reaches beyond the bitmap.

#include "ui/imagecontrol_qt.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRegion>

namespace orv {
namespace {

TEST(ImageControl, PaintsTheAskedPartsOfItsBitmap) {
  ImageControl control;
  control.resize(100, 60);
  control.SetBitmapSize(QSize(80, 40));
  control.Bitmap().fill(Qt::red);
  control.Bitmap().setPixel(5, 5, qRgb(0, 0, 255));

  QImage shown(100, 60, QImage::Format_RGB32);
  shown.fill(Qt::black);
  // Two pieces far apart, the second reaching beyond the bitmap's corner.
  const QRegion asked = QRegion(0, 0, 10, 10) + QRegion(70, 30, 20, 20);
  control.render(&shown, QPoint(), asked);

  struct Case {
    int x, y;
    QColor want;
  };
  const Case cases[] = {
      {0, 0, Qt::red},     {5, 5, Qt::blue},    {75, 35, Qt::red},  // the bitmap where asked
      {85, 35, Qt::white}, {75, 45, Qt::white},                     // beyond the bitmap
      {40, 20, Qt::black},                                          // not asked
  };
  for (const Case& c : cases)
    EXPECT_EQ(shown.pixelColor(c.x, c.y), c.want) << c.x << ", " << c.y;
}

}  // namespace
}  // namespace orv
