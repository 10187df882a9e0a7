#include "common/tsplashform.h"

// The splash window shown while the program starts.

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "ui/pictures_qt.h"

namespace orv {

TSplashForm::TSplashForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus) {
  setObjectName("SplashForm");
  setFixedSize(452, 294);
  // It takes no input: clicks pass through and it never takes the focus. It stays enabled, as
  // a disabled label draws its picture greyed.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);

  auto* frame = new QFrame(this);
  frame->setObjectName("Shape1");
  frame->setFrameShape(QFrame::Box);
  frame->setLineWidth(1);
  frame->setGeometry(0, 0, 452, 294);

  auto* picture = new QLabel(this);
  picture->setObjectName("Image1");
  picture->setScaledContents(true);
  picture->setGeometry(1, 1, 450, 292);
  picture->setPixmap(SplashPicture(picture->size()));

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
}

}  // namespace orv
