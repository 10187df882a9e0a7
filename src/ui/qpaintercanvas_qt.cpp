#include "ui/qpaintercanvas_qt.h"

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
