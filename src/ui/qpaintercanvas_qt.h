#pragma once
// The canvas on a QPainter: the screen bitmap, the printer page and the print preview.

#include <QFont>
#include <QPainter>
#include <QPolygon>

#include "base/canvas.h"

namespace orv {

QColor ToQColor(std::int32_t bgr);
std::int32_t FromQColor(const QColor& c);
Qt::PenStyle ToQPenStyle(PenStyle style);

class QPainterCanvas : public Canvas {
 public:
  // The painter must be active for the canvas' lifetime.
  explicit QPainterCanvas(QPainter& painter);
  ~QPainterCanvas() override;
  QPainterCanvas(const QPainterCanvas&) = delete;
  QPainterCanvas& operator=(const QPainterCanvas&) = delete;

  // Paints the lines joined so far. Runs before any other drawing and when the canvas ends;
  // call it before ending the painter while the canvas is still alive.
  void Flush();

  void SetPen(const CanvasPen& pen) override;
  const CanvasPen& Pen() const override { return pen_; }
  void SetFont(const CanvasFont& font) override;
  const CanvasFont& Font() const override { return font_; }
  void Rectangle(int x1, int y1, int x2, int y2, std::int32_t fill) override;
  void FillSpans(std::span<const CanvasSpan> spans, std::int32_t fill) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void TextOut(int x, int y, std::string_view text) override;
  int TextWidth(std::string_view text) override;
  int TextHeight(std::string_view text) override;

 private:
  QPainter& painter_;
  CanvasPen pen_;
  CanvasFont font_;
  QFont qfont_;
  int x_ = 0;
  int y_ = 0;
  // Lines that continue one another are painted as one polyline, so that a dashed or dotted
  // pattern runs on across a curve's many short segments instead of starting anew in each.
  QPolygon path_;
};

}  // namespace orv
