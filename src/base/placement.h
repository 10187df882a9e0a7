#pragma once
// Where a window opens beside another without covering what the user works with there. Screen
// pixels, frames included; no toolkit.

namespace orv {

struct ScreenRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  int Right() const { return left + width; }   // one past the last column
  int Bottom() const { return top + height; }  // one past the last row
  bool Empty() const { return width <= 0 || height <= 0; }
  bool Intersects(const ScreenRect& o) const {
    return !Empty() && !o.Empty() && left < o.Right() && o.left < Right() && top < o.Bottom() &&
           o.top < Bottom();
  }
  bool operator==(const ScreenRect&) const = default;
};

struct ScreenPoint {
  int x = 0;
  int y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

// What a window of `width` x `height` that belongs to `owner` needs to open.
struct BesideRequest {
  ScreenPoint remembered;   // where it stood last time
  bool userPlaced = false;  // the remembered spot was the user's choice: it wins
  int width = 0;
  int height = 0;
  ScreenRect owner;      // the owner's frame
  ScreenRect keepClear;  // what must stay visible whatever happens (the owner's buttons)
  ScreenRect screen;     // the owner's screen, without panels
};

// The remembered spot when the user chose it or when it covers nothing of the owner; else the
// first spot right of, below, left of and above the owner (moved onto the screen) that leaves
// the whole owner visible; else the first that leaves `keepClear` visible; else the remembered
// spot.
ScreenPoint PlaceBeside(const BesideRequest& r);

}  // namespace orv
