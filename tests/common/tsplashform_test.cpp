#include "common/tsplashform.h"

#include <QImage>
#include <QLabel>

#include "app/gui_fixture.h"

namespace orv {
namespace {

using test::Find;

// Pixels of the image whose red, green and blue differ: a greyed picture has none.
int ColouredPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); y += 4)
    for (int x = 0; x < image.width(); x += 4) {
      const QRgb p = image.pixel(x, y);
      if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)) ++n;
    }
  return n;
}

TEST(SplashForm, ShowsItsPictureInColourAndTakesNoInput) {
  TSplashForm splash;
  splash.show();
  auto* picture = Find<QLabel>(&splash, "Image1");
  EXPECT_EQ(picture->size(), QSize(450, 292));
  EXPECT_GT(ColouredPixels(picture->grab().toImage()), 1000);
  EXPECT_TRUE(splash.testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_TRUE(splash.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
  EXPECT_EQ(splash.focusPolicy(), Qt::NoFocus);
}

}  // namespace
}  // namespace orv
