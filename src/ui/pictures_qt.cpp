/*
 * Draws the program's pictures at run time with QPainter on fresh pixmaps, so no image files are
 * needed. StartPicture and SplashPicture paint the same banner (gradient, grid, two speed traces
 * and the title texts) over a white canvas of the asked size and differ only in how large the
 * texts are. SidePicture reuses the start picture and turns it, while ToolGlyph, ProgramIcon and
 * MarkPicture draw small icons on transparent pixmaps. The functions share no state: each opens
 * its own painter on its own pixmap.
 */
#include "ui/pictures_qt.h"

// Drawing the program's own pictures: the start picture, the splash, the side picture, the tool
// glyphs and the window icon.

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <cmath>

namespace orv {

namespace {

// A stylised trace of engine speed over time, the picture's motif.
void DrawTrace(QPainter& p, QRectF area, const QColor& colour, double phase) {
  // One path of 121 points across the whole width of `area`. The height fraction y starts at 0.55,
  // swings by a damped sine and drifts upwards by 0.15 over the width. With phase 0, t = 1 gives
  // 0.55 - 0.25·sin 7·e^-1.2 - 0.15 ≈ 0.55 - 0.049 - 0.15 ≈ 0.35, so the trace ends higher than it
  // starts.
  QPainterPath path;
  const int steps = 120;
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    const double y = 0.55 - 0.25 * std::sin(t * 7.0 + phase) * std::exp(-t * 1.2) - 0.15 * t;
    const QPointF pt(area.left() + t * area.width(), area.top() + y * area.height());
    if (i == 0)
      path.moveTo(pt);
    else
      path.lineTo(pt);
  }
  p.setPen(QPen(colour, 2.5));
  p.drawPath(path);
}

// Text sizes follow the banner's height times `titleScale`. For a height of 200 at scale 1.2, the
// title gets 200·0.16·1.2 = 38.4, cut to 38 pixels, and the subtitle 14 pixels. The title sits 6%
// below the top and the subtitle 6% above the bottom.
void DrawBanner(QPainter& p, QRectF r, double titleScale) {
  QLinearGradient g(r.topLeft(), r.bottomRight());
  g.setColorAt(0.0, QColor(18, 40, 72));
  g.setColorAt(1.0, QColor(40, 92, 140));
  p.fillRect(r, g);
  p.setPen(QPen(QColor(255, 255, 255, 40), 1));
  // Nine vertical and five horizontal faint lines cut the banner into 10 columns and 6 rows.
  for (int i = 1; i < 10; ++i) {
    const double x = r.left() + r.width() * i / 10.0;
    p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
  }
  for (int i = 1; i < 6; ++i) {
    const double y = r.top() + r.height() * i / 6.0;
    p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
  }
  // The same curve twice, shifted in phase by 1.4, so that two traces cross each other.
  DrawTrace(p, r, QColor(255, 190, 60), 0.0);
  DrawTrace(p, r, QColor(110, 220, 160), 1.4);
  QFont title("DejaVu Sans", 10, QFont::Bold);
  title.setPixelSize(static_cast<int>(r.height() * 0.16 * titleScale));
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(r.adjusted(0, r.height() * 0.06, 0, 0), Qt::AlignHCenter | Qt::AlignTop, "VNA-ORV");
  QFont sub("DejaVu Sans", 10);
  sub.setPixelSize(static_cast<int>(r.height() * 0.06 * titleScale));
  p.setFont(sub);
  p.drawText(r.adjusted(0, 0, 0, -r.height() * 0.06), Qt::AlignHCenter | Qt::AlignBottom,
             "R5-CU diagnostics and data logging");
}

QPixmap Canvas(QSize size) {
  QPixmap pm(size);
  pm.fill(Qt::white);
  return pm;
}

}  // namespace

QPixmap StartPicture(QSize size) {
  QPixmap pm = Canvas(size);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  DrawBanner(p, QRectF(QPointF(0, 0), QSizeF(size)), 1.0);
  return pm;
}

QPixmap SplashPicture(QSize size) {
  QPixmap pm = Canvas(size);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  DrawBanner(p, QRectF(QPointF(0, 0), QSizeF(size)), 1.2);
  return pm;
}

// Coordinates are pixels of the 32×32 transparent pixmap. Every shape is drawn with `ink` unless a
// case sets its own pen.
QIcon ToolGlyph(Glyph glyph) {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QPen ink(QColor(30, 30, 30), 2);
  p.setPen(ink);
  switch (glyph) {
    case Glyph::Open:  // a folder
      p.setBrush(QColor(240, 200, 90));
      p.drawRect(4, 10, 24, 16);
      p.drawRect(4, 7, 10, 4);
      break;
    case Glyph::Print:  // a printer with a sheet
    // Printer setup shares the printer drawing and only adds a thick line across the bottom right
    // corner.
    case Glyph::PrinterSetup:
      p.setBrush(Qt::white);
      p.drawRect(9, 4, 14, 10);
      p.setBrush(QColor(150, 150, 160));
      p.drawRect(4, 13, 24, 11);
      p.setBrush(Qt::white);
      p.drawRect(9, 20, 14, 8);
      if (glyph == Glyph::PrinterSetup) {  // and a wrench mark
        p.setPen(QPen(QColor(200, 40, 40), 3));
        p.drawLine(22, 30, 30, 22);
      }
      break;
    case Glyph::PageSetup:  // a page with its margins
      p.setBrush(Qt::white);
      p.drawRect(7, 3, 18, 26);
      p.setPen(QPen(QColor(60, 110, 200), 1, Qt::DashLine));
      p.drawRect(10, 7, 12, 18);
      break;
    case Glyph::Grid:
      p.setPen(QPen(QColor(30, 30, 30), 1, Qt::DotLine));
      // Dotted lines at 6, 11, 16, 21 and 26 in both directions: five each way.
      for (int i = 6; i <= 26; i += 5) {
        p.drawLine(i, 4, i, 28);
        p.drawLine(4, i, 28, i);
      }
      break;
    case Glyph::Preview:  // a magnifying glass over a page
      p.setBrush(Qt::white);
      p.drawRect(4, 3, 16, 22);
      p.setBrush(QColor(190, 220, 250));
      p.drawEllipse(QPointF(19, 17), 7, 7);
      p.setPen(QPen(QColor(30, 30, 30), 3));
      p.drawLine(24, 22, 30, 29);
      break;
    case Glyph::Exit:  // an open door
      p.setBrush(QColor(160, 110, 60));
      p.drawRect(8, 4, 16, 25);
      p.setBrush(QColor(40, 40, 40));
      p.drawEllipse(QPointF(20, 17), 1.5, 1.5);
      break;
  }
  return QIcon(pm);
}

QIcon ProgramIcon() {
  QPixmap pm(64, 64);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(18, 40, 72));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(2, 2, 60, 60, 10, 10);
  DrawTrace(p, QRectF(6, 6, 52, 52), QColor(255, 190, 60), 0.0);
  return QIcon(pm);
}

// The banner is drawn with width and height swapped, then turned a quarter turn anticlockwise,
// which gives back the asked size. For 100×400, a 400×100 banner is drawn and turned into 100×400,
// its text reading upwards.
QPixmap SidePicture(QSize size) {
  return StartPicture(size.transposed()).transformed(QTransform().rotate(-90));
}

QLabel* SidePictureLabel(QWidget* parent, QSize size) {
  auto* picture = new QLabel(parent);
  picture->setObjectName("SidePicture");
  picture->setFixedSize(size);
  picture->setPixmap(SidePicture(size));
  return picture;
}

QPixmap MarkPicture(Mark mark, int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // Inset by a pixel so that outlines drawn on the edge of `r` are not cut off by the pixmap's
  // border.
  const QRectF r(1, 1, size - 2, size - 2);
  QFont f("DejaVu Sans");
  f.setBold(true);
  // The font is 62% of the mark's size, for the "?" and "!" marks: 32 gives 19 pixels.
  f.setPixelSize(static_cast<int>(size * 0.62));
  p.setFont(f);
  switch (mark) {
    case Mark::Stop: {  // a red octagon
      QPolygonF oct;
      for (int i = 0; i < 8; ++i) {
        // Corners at 22.5° plus multiples of 45° put flat edges at the top, the bottom and the
        // sides.
        const double a = (22.5 + 45.0 * i) * 3.14159265358979 / 180.0;
        oct << QPointF(r.center().x() + r.width() / 2 * std::cos(a),
                       r.center().y() + r.height() / 2 * std::sin(a));
      }
      p.setPen(QPen(Qt::white, 1.5));
      p.setBrush(QColor(200, 20, 20));
      p.drawPolygon(oct);
      p.setPen(QPen(Qt::white, size / 8.0));
      p.drawLine(QPointF(r.left() + r.width() * 0.25, r.center().y()),
                 QPointF(r.right() - r.width() * 0.25, r.center().y()));
      break;
    }
    case Mark::Question:
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(40, 100, 200));
      p.drawEllipse(r);
      p.setPen(Qt::white);
      p.drawText(r, Qt::AlignCenter, "?");
      break;
    case Mark::Check:
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(30, 150, 60));
      p.drawEllipse(r);
      p.setPen(QPen(Qt::white, size / 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(
          QPolygonF({QPointF(r.left() + r.width() * 0.25, r.center().y()),
                     QPointF(r.left() + r.width() * 0.43, r.bottom() - r.height() * 0.27),
                     QPointF(r.right() - r.width() * 0.22, r.top() + r.height() * 0.28)}));
      break;
    case Mark::Frame:  // a serial connector seen from the front
      p.setPen(QPen(QColor(60, 60, 60), 2));
      p.setBrush(QColor(200, 200, 205));
      p.drawRoundedRect(r.adjusted(2, r.height() * 0.25, -2, -r.height() * 0.25), 4, 4);
      p.setBrush(QColor(60, 60, 60));
      // Five pins spaced 15% of the width apart, from 20% to 80% across.
      for (int i = 0; i < 5; ++i)
        p.drawEllipse(QPointF(r.left() + r.width() * (0.2 + 0.15 * i), r.center().y()), 1.5, 1.5);
      break;
    case Mark::LinkLost:  // a warning triangle
      p.setPen(QPen(QColor(120, 0, 0), 2));
      p.setBrush(QColor(255, 210, 0));
      p.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), QPointF(r.right(), r.bottom()),
                               QPointF(r.left(), r.bottom())}));
      p.setPen(QColor(120, 0, 0));
      p.drawText(r.adjusted(0, r.height() * 0.2, 0, 0), Qt::AlignCenter, "!");
      break;
  }
  return pm;
}

}  // namespace orv
