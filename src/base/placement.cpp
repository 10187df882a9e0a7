#include "base/placement.h"

#include <algorithm>
#include <array>

namespace orv {

namespace {

// Room between the two frames, so that neither's shadow or border touches the other's.
constexpr int kGap = 12;

// Moves the rectangle onto the screen where it fits; a window larger than the screen keeps its
// top left corner on it.
ScreenRect OntoScreen(ScreenRect r, const ScreenRect& screen) {
  if (screen.Empty()) return r;
  r.left = std::max(std::min(r.left, screen.Right() - r.width), screen.left);
  r.top = std::max(std::min(r.top, screen.Bottom() - r.height), screen.top);
  return r;
}

}  // namespace

ScreenPoint PlaceBeside(const BesideRequest& r) {
  const ScreenRect at{r.remembered.x, r.remembered.y, r.width, r.height};
  if (r.userPlaced || !at.Intersects(r.owner)) return r.remembered;

  const ScreenRect& o = r.owner;
  const std::array<ScreenRect, 4> spots = {
      ScreenRect{o.Right() + kGap, o.top, r.width, r.height},
      ScreenRect{o.left, o.Bottom() + kGap, r.width, r.height},
      ScreenRect{o.left - kGap - r.width, o.top, r.width, r.height},
      ScreenRect{o.left, o.top - kGap - r.height, r.width, r.height},
  };
  for (const ScreenRect* clear : {&r.owner, &r.keepClear}) {
    for (const ScreenRect& spot : spots) {
      const ScreenRect placed = OntoScreen(spot, r.screen);
      if (!placed.Intersects(*clear)) return {placed.left, placed.top};
    }
  }
  return r.remembered;
}

}  // namespace orv
