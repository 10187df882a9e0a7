// A window opening beside its owner: the remembered spot, or the first free side on the screen.

#include "base/placement.h"

#include <gtest/gtest.h>

#include <ostream>

namespace orv {

void PrintTo(const ScreenPoint& p, std::ostream* out) {
  *out << "(" << p.x << ", " << p.y << ")";
}

namespace {

// The measurement window at the first start's spot, its buttons in its lower half, on a
// 1280 x 900 screen; the live view 457 x 400.
BesideRequest FirstStart() {
  BesideRequest r;
  r.remembered = {50, 50};
  r.width = 457;
  r.height = 400;
  r.owner = {10, 10, 382, 280};
  r.keepClear = {20, 60, 360, 170};
  r.screen = {0, 0, 1280, 900};
  return r;
}

TEST(PlaceBesideTest, PicksTheRememberedSpotOrTheFirstFreeSide) {
  struct Case {
    const char* what;
    void (*change)(BesideRequest&);
    ScreenPoint expected;
  };
  const Case cases[] = {
      {"first start: right of the owner", [](BesideRequest&) {}, {404, 10}},
      {"the user's spot wins even over the buttons",
       [](BesideRequest& r) {
         r.userPlaced = true;
         r.remembered = {30, 80};
       },
       {30, 80}},
      {"a first-start spot clear of the owner is kept",
       [](BesideRequest& r) {
         r.owner = r.keepClear = {700, 500, 300, 200};
       },
       {50, 50}},
      {"no room on the right: below",
       [](BesideRequest& r) {
         r.remembered = {740, 50};
         r.owner = {700, 10, 382, 280};
         r.keepClear = {710, 60, 360, 170};
       },
       {700, 302}},
      {"no room right or below: left",
       [](BesideRequest& r) {
         r.remembered = {740, 490};
         r.owner = {700, 450, 382, 280};
         r.keepClear = {710, 500, 360, 170};
       },
       {231, 450}},
      {"a small screen: the whole owner cannot stay clear, its buttons can",
       [](BesideRequest& r) {
         r.screen = {0, 0, 800, 650};
       },
       {10, 250}},
      {"nowhere clear: the remembered spot",
       [](BesideRequest& r) {
         r.screen = {0, 0, 500, 400};
       },
       {50, 50}},
  };
  for (const Case& c : cases) {
    BesideRequest r = FirstStart();
    c.change(r);
    EXPECT_EQ(PlaceBeside(r), c.expected) << c.what;
  }
}

TEST(PlaceBesideTest, EmptyRectanglesMeetNothing) {
  const ScreenRect none{5, 5, 0, 10};
  EXPECT_FALSE(none.Intersects({0, 0, 100, 100}));
  EXPECT_FALSE(ScreenRect({0, 0, 100, 100}).Intersects(none));
  // Touching edges do not overlap.
  EXPECT_FALSE(ScreenRect({0, 0, 10, 10}).Intersects({10, 0, 10, 10}));
  EXPECT_TRUE(ScreenRect({0, 0, 11, 10}).Intersects({10, 0, 10, 10}));
}

}  // namespace
}  // namespace orv
