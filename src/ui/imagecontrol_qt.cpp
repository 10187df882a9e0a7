#include "ui/imagecontrol_qt.h"

// The image control: the widget that shows the bitmap the program draws on.

#include <QPaintEvent>
#include <QPainter>

namespace orv {

ImageControl::ImageControl(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ImageControl::SetBitmapSize(QSize size) {
  bitmap_ = QImage(size, QImage::Format_RGB32);
  bitmap_.fill(Qt::white);
  update();
}

void ImageControl::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  // Only the parts asked for: labels moving over the image ask for small pieces far apart.
  const QRect image = bitmap_.rect();
  for (const QRect& r : event->region()) {
    const QRect inside = r & image;
    if (inside != r) p.fillRect(r, Qt::white);
    if (!inside.isEmpty()) p.drawImage(inside.topLeft(), bitmap_, inside);
  }
}

}  // namespace orv
