#pragma once
// An image control: a widget that shows a bitmap the program draws on.

#include <QImage>
#include <QWidget>

namespace orv {

class ImageControl : public QWidget {
  Q_OBJECT
 public:
  explicit ImageControl(QWidget* parent = nullptr);

  // Replaces the bitmap by a white one of the given size.
  void SetBitmapSize(QSize size);
  QImage& Bitmap() { return bitmap_; }
  const QImage& Bitmap() const { return bitmap_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage bitmap_;
};

}  // namespace orv
