// Draws the program's icon: the SVG for the desktop and PNG pictures of the usual sizes, all
// from the one description below, so they never differ.
//   icon-render OUTDIR        writes OUTDIR/vna-orv.svg and OUTDIR/<N>x<N>/vna-orv.png

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The icon on a 64 x 64 canvas: a dark tile with a grid, two axes and a recorded trace.
constexpr double kCanvas = 64;
// Colours shared by the SVG and the PNG drawing, as CSS hex strings that QColor also accepts.
const char* const kTile = "#1d3557";
const char* const kGrid = "#457b9d";
const char* const kAxis = "#f1faee";
const char* const kTrace = "#a8e063";
// Trace corners in canvas units; both outputs draw them in this order, and Svg writes them
// truncated to whole numbers, which loses nothing since every value here is whole.
const std::vector<QPointF> kTracePoints = {{10, 44}, {16, 40}, {22, 24}, {28, 34},
                                           {36, 16}, {44, 30}, {50, 26}, {56, 18}};
// Each value is used twice: as the y of a horizontal grid line and as the x of a vertical one.
constexpr double kGridLines[] = {20, 32, 44};

std::string Svg() {
  std::string s =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
      "viewBox=\"0 0 64 64\">\n";
  s += "  <rect x=\"4\" y=\"4\" width=\"56\" height=\"56\" rx=\"10\" fill=\"" + std::string(kTile) +
       "\"/>\n";
  for (const double g : kGridLines) {
    const std::string v = std::to_string(static_cast<int>(g));
    s += "  <line x1=\"10\" y1=\"" + v + "\" x2=\"56\" y2=\"" + v + "\" stroke=\"" + kGrid +
         "\" stroke-width=\"1\"/>\n";
    s += "  <line x1=\"" + v + "\" y1=\"10\" x2=\"" + v + "\" y2=\"54\" stroke=\"" + kGrid +
         "\" stroke-width=\"1\"/>\n";
  }
  s += "  <polyline points=\"10,10 10,54 56,54\" fill=\"none\" stroke=\"" + std::string(kAxis) +
       "\" stroke-width=\"2\"/>\n";
  s += "  <polyline points=\"";
  for (const QPointF& p : kTracePoints)
    s += std::to_string(static_cast<int>(p.x())) + "," + std::to_string(static_cast<int>(p.y())) +
         " ";
  // Replaces the space after the last point with the closing quote of the points attribute, which
  // needs the list to hold at least one point.
  s.back() = '"';
  s += " fill=\"none\" stroke=\"" + std::string(kTrace) +
       "\" stroke-width=\"3\" stroke-linejoin=\"round\" stroke-linecap=\"round\"/>\n";
  s += "</svg>\n";
  return s;
}

QImage Png(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // Transparent start, so the corners outside the rounded tile stay see-through.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Maps the 64-unit canvas onto the image, e.g. 0.25 for 16 pixels, so the same coordinates as
  // the SVG serve every size.
  p.scale(size / kCanvas, size / kCanvas);
  QPainterPath tile;
  tile.addRoundedRect(4, 4, 56, 56, 10, 10);
  p.fillPath(tile, QColor(kTile));
  p.setPen(QPen(QColor(kGrid), 1));
  for (const double g : kGridLines) {
    p.drawLine(QPointF(10, g), QPointF(56, g));
    p.drawLine(QPointF(g, 10), QPointF(g, 54));
  }
  p.setPen(QPen(QColor(kAxis), 2));
  p.drawPolyline(QPolygonF({{10, 10}, {10, 54}, {56, 54}}));
  p.setPen(QPen(QColor(kTrace), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // Converts the shared point list into the polygon QPainter needs; round caps and joins match the
  // SVG's stroke-linecap and stroke-linejoin.
  p.drawPolyline(QPolygonF(QList<QPointF>(kTracePoints.begin(), kTracePoints.end())));
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: icon-render OUTDIR\n");
    // Exit code 2 for a wrong call, 1 for a picture that cannot be saved.
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  std::ofstream(out / "vna-orv.svg") << Svg();
  // Each size gets its own folder, named e.g. 48x48, holding vna-orv.png.
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    const std::filesystem::path dir = out / (std::to_string(size) + "x" + std::to_string(size));
    std::filesystem::create_directories(dir);
    if (!Png(size).save(QString::fromStdString((dir / "vna-orv.png").string()), "PNG")) {
      std::fprintf(stderr, "icon-render: cannot write %s\n", dir.c_str());
      return 1;
    }
  }
  return 0;
}
