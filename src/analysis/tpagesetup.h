#pragma once
// The page setup: the left and top print margins in millimetres, with a sketch of the sheet
// that shows where the chart will lie. Every change of a field goes into the settings at once;
// Cancel only closes.

#include <QDialog>

#include "ecu/session.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orv {

class TPageSetup : public QDialog {
  Q_OBJECT
 public:
  explicit TPageSetup(Session& session, QWidget* parent = nullptr);

  // Handlers.
  void FormCreate();
  void ChangeDat1();
  void MaskEdit2Change();
  void OKClick();
  void CancelClick();

 private:
  void BuildLayout();
  // Places the chart picture inside the sheet after the margins.
  void LayoutSketch();

  Settings& settings_;

  QGroupBox* groupBox1_ = nullptr;
  QLabel* label1_ = nullptr;
  QLabel* label2_ = nullptr;
  QLabel* label3_ = nullptr;
  QLabel* label4_ = nullptr;
  QLineEdit* maskEdit1_ = nullptr;
  QLineEdit* maskEdit2_ = nullptr;
  QPushButton* bitBtn1_ = nullptr;
  QPushButton* bitBtn2_ = nullptr;
  QFrame* shape1_ = nullptr;
  QFrame* shape2_ = nullptr;
  QLabel* pageView_ = nullptr;
};

}  // namespace orv
