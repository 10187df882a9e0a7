#pragma once
// The small drawing surface the charts are painted on: the screen bitmap, the printer page and
// the print preview get a QPainter behind it, tests a recording one. Coordinates are device
// pixels; every caller does its own scaling and truncation, so the surface never rounds.
// Colours are 0x00BBGGRR; texts are Windows-1252 bytes.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orv {

enum class PenStyle : std::uint8_t { Solid = 0, Dash = 1, Dot = 2, DashDot = 3 };

// Colour helpers in the 0x00BBGGRR layout.
constexpr std::int32_t Rgb(int r, int g, int b) {
  return static_cast<std::int32_t>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline constexpr std::int32_t kBlack = Rgb(0, 0, 0);
inline constexpr std::int32_t kWhite = Rgb(255, 255, 255);
inline constexpr std::int32_t kGrey = Rgb(128, 128, 128);

struct CanvasPen {
  std::int32_t color = kBlack;
  int width = 1;
  PenStyle style = PenStyle::Solid;
  bool operator==(const CanvasPen&) const = default;
};

struct CanvasFont {
  std::string face = "Arial";
  int pointSize = 8;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::int32_t color = kBlack;
  bool operator==(const CanvasFont&) const = default;
};

// Device pixels x1 <= x < x2, top <= y < bottom.
struct CanvasSpan {
  int x1 = 0;
  int x2 = 0;
  int top = 0;
  int bottom = 0;
  bool operator==(const CanvasSpan&) const = default;
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual void SetPen(const CanvasPen& pen) = 0;
  virtual const CanvasPen& Pen() const = 0;
  virtual void SetFont(const CanvasFont& font) = 0;
  virtual const CanvasFont& Font() const = 0;

  // Fills the rectangle from (x1, y1) up to but not including (x2, y2) with `fill` and outlines
  // it with the current pen.
  virtual void Rectangle(int x1, int y1, int x2, int y2, std::int32_t fill) = 0;
  // Fills the rectangles `spans` (side by side, left to right, not overlapping) with `fill`,
  // without an outline.
  virtual void FillSpans(std::span<const CanvasSpan> spans, std::int32_t fill) = 0;
  // The pen position and a line from it; the line's end point is not painted, so joined
  // segments do not paint their common point twice.
  virtual void MoveTo(int x, int y) = 0;
  virtual void LineTo(int x, int y) = 0;
  // Text with its top-left corner at (x, y) in the current font and font colour, on a
  // transparent background.
  virtual void TextOut(int x, int y, std::string_view text) = 0;
  // The width and height of `text` in the current font, device pixels.
  virtual int TextWidth(std::string_view text) = 0;
  virtual int TextHeight(std::string_view text) = 0;

  // Convenience: MoveTo then LineTo.
  void Line(int x1, int y1, int x2, int y2) {
    MoveTo(x1, y1);
    LineTo(x2, y2);
  }
  void SetPenColor(std::int32_t color) {
    CanvasPen p = Pen();
    p.color = color;
    SetPen(p);
  }
  void SetFontColor(std::int32_t color) {
    CanvasFont f = Font();
    f.color = color;
    SetFont(f);
  }
};

}  // namespace orv
