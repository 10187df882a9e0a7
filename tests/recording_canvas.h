#pragma once
// A canvas that records what is drawn on it, for tests of the chart painters. Text widths are
// fixed per character (charWidth), so expected coordinates can be computed by hand.

#include <string>
#include <vector>

#include "base/canvas.h"

namespace orv::test {

class RecordingCanvas : public Canvas {
 public:
  enum class Op { Rectangle, Line, Text, Spans };
  struct Item {
    Op op;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // Text: x1, y1 is the top-left corner
    std::string text;
    std::int32_t fill = 0;  // Rectangle and Spans
    CanvasPen pen;
    CanvasFont font;
    std::vector<CanvasSpan> spans;  // Spans only
  };

  int charWidth = 5;
  int textHeight = 10;
  std::vector<Item> items;

  void SetPen(const CanvasPen& pen) override { pen_ = pen; }
  const CanvasPen& Pen() const override { return pen_; }
  void SetFont(const CanvasFont& font) override { font_ = font; }
  const CanvasFont& Font() const override { return font_; }
  void Rectangle(int x1, int y1, int x2, int y2, std::int32_t fill) override {
    items.push_back({Op::Rectangle, x1, y1, x2, y2, {}, fill, pen_, font_, {}});
  }
  void FillSpans(std::span<const CanvasSpan> spans, std::int32_t fill) override {
    items.push_back({Op::Spans, 0, 0, 0, 0, {}, fill, pen_, font_, {spans.begin(), spans.end()}});
  }
  void MoveTo(int x, int y) override {
    x_ = x;
    y_ = y;
  }
  void LineTo(int x, int y) override {
    items.push_back({Op::Line, x_, y_, x, y, {}, 0, pen_, font_, {}});
    x_ = x;
    y_ = y;
  }
  void TextOut(int x, int y, std::string_view text) override {
    items.push_back({Op::Text, x, y, 0, 0, std::string(text), 0, pen_, font_, {}});
  }
  int TextWidth(std::string_view text) override {
    return static_cast<int>(text.size()) * charWidth;
  }
  int TextHeight(std::string_view) override { return textHeight; }

  // The recorded items of one kind.
  std::vector<Item> Of(Op op) const {
    std::vector<Item> out;
    for (const Item& i : items)
      if (i.op == op) out.push_back(i);
    return out;
  }
  // The first text item with this text, or nullptr.
  const Item* FindText(std::string_view text) const {
    for (const Item& i : items)
      if (i.op == Op::Text && i.text == text) return &i;
    return nullptr;
  }

 private:
  CanvasPen pen_;
  CanvasFont font_;
  int x_ = 0, y_ = 0;
};

}  // namespace orv::test
