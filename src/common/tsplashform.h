#pragma once
// The splash shown while the program starts.

#include <QWidget>

namespace orv {

class TSplashForm : public QWidget {
  Q_OBJECT
 public:
  explicit TSplashForm(QWidget* parent = nullptr);
};

}  // namespace orv
