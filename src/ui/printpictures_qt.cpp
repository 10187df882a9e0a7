#include "ui/printpictures_qt.h"

// Drawing the binding ring and the small chart page of the page setup and print preview.

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace orv {

QPixmap BindingRingPicture(QSize size) {
  QPixmap pm(size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  const double w = size.width();
  const double h = size.height();
  // The punched hole in the sheet, right of the binding edge.
  const QRectF hole(w * 0.62, h * 0.5 - w * 0.13, w * 0.26, w * 0.26);
  p.setPen(QPen(QColor(90, 90, 90), 1));
  p.setBrush(QColor(60, 60, 60));
  p.drawEllipse(hole);
  // The ring: a metal band bent round the edge, lit from the top left.
  QLinearGradient metal(0, 0, w, 0);
  metal.setColorAt(0.0, QColor(120, 120, 125));
  metal.setColorAt(0.45, QColor(235, 235, 240));
  metal.setColorAt(1.0, QColor(110, 110, 115));
  QPainterPath ring;
  const QRectF outer(w * 0.08, h * 0.1, w * 0.7, h * 0.8);
  ring.addEllipse(outer);
  QPainterPath inner;
  inner.addEllipse(outer.adjusted(w * 0.13, w * 0.13, -w * 0.13, -w * 0.13));
  // Only the half left of the hole shows; the rest runs under the sheet.
  QPainterPath visible;
  visible.addRect(QRectF(0, 0, hole.center().x(), h));
  p.setPen(QPen(QColor(70, 70, 75), 1));
  p.setBrush(metal);
  p.drawPath(ring.subtracted(inner).intersected(visible));
  return pm;
}

QPixmap ChartPagePicture(QSize size) {
  QPixmap pm(size);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  const double w = size.width();
  const double h = size.height();
  const double left = w * 0.1;
  const double right = w * 0.94;
  const double base = h * 0.82;
  const double top = h * 0.12;
  // Header line.
  p.setPen(QPen(QColor(150, 150, 150), 1));
  p.drawLine(QPointF(w * 0.03, h * 0.05), QPointF(w * 0.55, h * 0.05));
  // Dotted grid.
  p.setPen(QPen(QColor(200, 200, 200), 1, Qt::DotLine));
  for (int i = 0; i <= 10; ++i) {
    const double x = left + (right - left) * i / 10.0;
    p.drawLine(QPointF(x, top), QPointF(x, base));
  }
  // Time axis with its arrow.
  p.setPen(QPen(Qt::black, 1.5));
  p.drawLine(QPointF(w * 0.03, base), QPointF(right + w * 0.03, base));
  // Curves.
  const QColor colours[] = {QColor(200, 30, 30), QColor(30, 110, 200), QColor(20, 150, 60)};
  for (int c = 0; c < 3; ++c) {
    QPainterPath path;
    for (int i = 0; i <= 60; ++i) {
      const double t = i / 60.0;
      const double y =
          base -
          (base - top) * (0.3 + 0.2 * c + 0.12 * std::sin(t * (5.0 + 2 * c) + c) * (1.0 - t * 0.5));
      const QPointF pt(left + t * (right - left), y);
      if (i == 0)
        path.moveTo(pt);
      else
        path.lineTo(pt);
    }
    p.setPen(QPen(colours[c], 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
  }
  // Title under the plot.
  p.setPen(QPen(Qt::black, 1.5));
  p.drawLine(QPointF(w * 0.4, h * 0.92), QPointF(w * 0.6, h * 0.92));
  return pm;
}

}  // namespace orv
