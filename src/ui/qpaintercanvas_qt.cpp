#include "ui/qpaintercanvas_qt.h"

// The canvas on a QPainter: colours, pens, fonts and the drawing calls passed on to the painter.

#include <QFontMetrics>
#include <QPen>

#include "ui/services_qt.h"

namespace orv {

QColor ToQColor(std::int32_t bgr) {
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

std::int32_t FromQColor(const QColor& c) {
  return Rgb(c.red(), c.green(), c.blue());
}

Qt::PenStyle ToQPenStyle(PenStyle style) {
  switch (style) {
    case PenStyle::Dash:
      return Qt::DashLine;
    case PenStyle::Dot:
      return Qt::DotLine;
    case PenStyle::DashDot:
      return Qt::DashDotLine;
    case PenStyle::Solid:
      break;
  }
  return Qt::SolidLine;
}

QPainterCanvas::QPainterCanvas(QPainter& painter) : painter_(painter) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setBackgroundMode(Qt::TransparentMode);
  SetPen(pen_);
  SetFont(font_);
}

QPainterCanvas::~QPainterCanvas() {
  Flush();
}

void QPainterCanvas::Flush() {
  if (path_.size() >= 2 && painter_.isActive()) painter_.drawPolyline(path_);
  path_.clear();
}

void QPainterCanvas::SetPen(const CanvasPen& pen) {
  Flush();
  pen_ = pen;
  QPen p(ToQColor(pen.color));
  // A cosmetic one-pixel pen for width 0 and 1, as on a bitmap.
  p.setWidth(pen.width <= 1 ? 0 : pen.width);
  p.setStyle(ToQPenStyle(pen.style));
  p.setCapStyle(Qt::FlatCap);
  painter_.setPen(p);
}

void QPainterCanvas::SetFont(const CanvasFont& font) {
  Flush();
  font_ = font;
  qfont_ = QFont(QString::fromLatin1(font.face.c_str()));
  qfont_.setPointSize(font.pointSize > 0 ? font.pointSize : 1);
  qfont_.setBold(font.bold);
  qfont_.setItalic(font.italic);
  qfont_.setUnderline(font.underline);
  painter_.setFont(qfont_);
}

void QPainterCanvas::Rectangle(int x1, int y1, int x2, int y2, std::int32_t fill) {
  Flush();
  const QRect r(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
  painter_.fillRect(r, ToQColor(fill));
  painter_.setBrush(Qt::NoBrush);
  painter_.drawRect(r.adjusted(0, 0, -1, -1));
}

namespace {

// The painter's image when pixels can be written into it directly: 32-bit pixels, no
// transformation, no clipping, plain painting over.
QImage* DirectImage(QPainter& painter) {
  QPaintDevice* device = painter.device();
  if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
  auto* image = static_cast<QImage*>(device);
  const QImage::Format f = image->format();
  if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
      f != QImage::Format_ARGB32_Premultiplied)
    return nullptr;
  if (!painter.deviceTransform().isIdentity() || painter.hasClipping() ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver)
    return nullptr;
  return image;
}

}  // namespace

void QPainterCanvas::FillSpans(std::span<const CanvasSpan> spans, std::int32_t fill) {
  Flush();
  if (spans.empty()) return;
  const QColor color = ToQColor(fill);
  QImage* image = DirectImage(painter_);
  if (image == nullptr) {
    for (const CanvasSpan& s : spans)
      if (s.x2 > s.x1 && s.bottom > s.top)
        painter_.fillRect(QRect(s.x1, s.top, s.x2 - s.x1, s.bottom - s.top), color);
    return;
  }
  // Many narrow, tall rectangles: written row by row, which keeps the writes of a row together
  // where a rectangle at a time would touch every row once per rectangle.
  const int width = image->width();
  const int height = image->height();
  int top = height;
  int bottom = 0;
  for (const CanvasSpan& s : spans) {
    top = std::min(top, s.top);
    bottom = std::max(bottom, s.bottom);
  }
  top = std::max(top, 0);
  bottom = std::min(bottom, height);
  const QRgb pixel = color.rgba();
  for (int y = top; y < bottom; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image->scanLine(y));
    for (const CanvasSpan& s : spans) {
      if (y < s.top || y >= s.bottom) continue;
      const int x1 = std::max(s.x1, 0);
      const int x2 = std::min(s.x2, width);
      for (int x = x1; x < x2; ++x)
        row[x] = pixel;
    }
  }
}

void QPainterCanvas::MoveTo(int x, int y) {
  // Moving to where the pen already is keeps the path going.
  if (x != x_ || y != y_) Flush();
  x_ = x;
  y_ = y;
}

void QPainterCanvas::LineTo(int x, int y) {
  if (path_.isEmpty()) path_ << QPoint(x_, y_);
  path_ << QPoint(x, y);
  x_ = x;
  y_ = y;
}

void QPainterCanvas::TextOut(int x, int y, std::string_view text) {
  Flush();
  const QString s = FromAnsi(text);
  const QFontMetrics m(qfont_, painter_.device());
  const QPen keep = painter_.pen();
  painter_.setPen(ToQColor(font_.color));
  painter_.drawText(x, y + m.ascent(), s);
  painter_.setPen(keep);
}

int QPainterCanvas::TextWidth(std::string_view text) {
  const QFontMetrics m(qfont_, painter_.device());
  return m.horizontalAdvance(FromAnsi(text));
}

int QPainterCanvas::TextHeight(std::string_view) {
  const QFontMetrics m(qfont_, painter_.device());
  return m.height();
}

}  // namespace orv
