#pragma once
// The print preview: the chart drawn at 75 pixels per inch on a sheet with binding rings down
// its left edge, moved by the page margins. It draws whenever it becomes active.

#include <QDialog>
#include <array>

#include "analysis/chartlayout.h"
#include "analysis/chartrender.h"
#include "analysis/recordeddata.h"
#include "ecu/session.h"

class QFrame;
class QLabel;
class QPushButton;

namespace orv {

class ImageControl;

class TPreviewForm : public QDialog {
  Q_OBJECT
 public:
  TPreviewForm(Session& session, const RecordedData& data, const ChartLayout& layout,
               const ChartStyle& style, QWidget* parent = nullptr);

  // Handlers.
  void PreviewDraw();
  void CloseClick();

  // Whether the last PreviewDraw drew the chart (false when the fit was refused).
  bool Drawn() const { return drawn_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void BuildLayout();

  Session& session_;
  const RecordedData& data_;
  const ChartLayout& layout_;
  ChartStyle style_;
  bool drawn_ = false;
  // A refused fit is told once, so the box closing and activating the window again does not
  // bring it back.
  bool refusalShown_ = false;

  QFrame* shape1_ = nullptr;
  QFrame* bevel1_ = nullptr;
  ImageControl* image1_ = nullptr;
  std::array<QLabel*, 5> rings_{};  // Image2 .. Image6
  QPushButton* closeBtn_ = nullptr;
};

}  // namespace orv
