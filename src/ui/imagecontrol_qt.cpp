#include "ui/imagecontrol_qt.h"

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
  p.fillRect(event->rect(), Qt::white);
  p.drawImage(event->rect().topLeft(), bitmap_, event->rect());
}

}  // namespace orv
