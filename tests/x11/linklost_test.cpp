// On an X server: the link-lost window shows its blinking icon on the screen itself.

#include <QColor>
#include <QImage>
#include <QLabel>
#include <chrono>

#include "base/clock.h"
#include "link/tcomerrorform.h"
#include "x11_fixture.h"

namespace orv {
namespace {

// Pixels far from the white background: the icon's drawing.
int DarkPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // A pixel counts as dark when its weakest channel is below 160: (200, 150, 220) counts,
      // while a light grey (200, 200, 200) does not.
      if (std::min({c.red(), c.green(), c.blue()}) < 160) ++n;
    }
  return n;
}

bool HasPanelRed(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Only a strong red with little green or blue matches: (200, 20, 20) does, (200, 60, 20)
      // does not.
      if (c.red() > 180 && c.green() < 40 && c.blue() < 40) return true;
    }
  return false;
}

using X11LinkLostTest = test::X11Fixture;

// The icon blinks, so it may be hidden in either capture. The test passes when at least one of the
// two captures shows more than 20 dark pixels.
TEST_F(X11LinkLostTest, TheIconShowsInOneOfTwoFramesHalfASecondApart) {
  auto main = ShownMainForm();
  ASSERT_TRUE(Managed({main.get()}));
  SteadyClock realClock;
  LinkLostWindows windows(main.get(), realClock);
  windows.ShowLinkLost("Fails to transfer data");
  const QWidget* window = windows.Window();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(Managed({window}));
  const auto* icon = window->findChild<QLabel*>("ErrorImage");
  ASSERT_NE(icon, nullptr);
  // The label's top-left corner is mapped to global coordinates, so the captured area is the
  // icon's place on the screen.
  const QRect iconArea(icon->mapToGlobal(QPoint(0, 0)), icon->size());
  // Drawn on the screen: its red panel is there.
  ASSERT_TRUE(Until([&] { return HasPanelRed(test::ScreenPixels(window->frameGeometry())); }));

  const QImage first = test::ScreenPixels(iconArea);
  const auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  // The wait ends only once the steady clock has moved half a second on, so the two captures are
  // at least that far apart.
  ASSERT_TRUE(Until([&] { return std::chrono::steady_clock::now() >= later; }));
  const QImage second = test::ScreenPixels(iconArea);
  EXPECT_TRUE(DarkPixels(first) > 20 || DarkPixels(second) > 20)
      << "no icon on the screen: " << DarkPixels(first) << " and " << DarkPixels(second)
      << " dark pixels";
}

}  // namespace
}  // namespace orv
