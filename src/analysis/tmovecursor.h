#pragma once
// The cursor window: a small always-on-top window beside the chart that shows the time under
// the cursor line and the value of every drawn channel there, with buttons that move the line,
// point it at a place on the chart, or shift the time window. The rules live in ChartCursor;
// this window shows its state and moves the main window's line and scroll position for it.

#include <QWidget>
#include <array>
#include <memory>

#include "analysis/chartlayout.h"
#include "analysis/cursor.h"
#include "analysis/recordeddata.h"
#include "ecu/session.h"

class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;

namespace orv {

class TMoveCursor : public QWidget {
  Q_OBJECT

 public:
  // The main window's recording, its chart layout, its scroll box, the chart image inside it
  // and the cursor line (MainCursor) over the image. All of them outlive this window.
  TMoveCursor(Session& program, RecordedData& data, const ChartLayout& chart, QScrollArea* box,
              QWidget* image, QWidget* line, QWidget* parent);
  ~TMoveCursor() override;

  // Captions, place beside the main window, then FormRedraw. Runs when the window is shown.
  void FormShow();
  // The chart's layout or time window changed: the line returns to the plot's left edge.
  void FormRedraw();
  // The rows and the values at the line; runs after every chart redraw.
  void FormPaint();

  // The move buttons and arrow keys: `step` pixels, negative to the left.
  void MoveCursor(int step);
  void MCursBtnR1Click() { MoveCursor(1); }
  void MCursBtnL1Click() { MoveCursor(-1); }
  void MCursBtnR20Click() { MoveCursor(20); }
  void MCursBtnL20Click() { MoveCursor(-20); }
  void PutCursorClick();
  // Both window-shift buttons: the time window moves by its own length.
  void MCursorWinRClick(bool right);

  // The mouse on the chart image, x in image pixels.
  void ImageMouseDown(int x);
  void ImageMouseMove(int x);
  void ImageMouseUp();

  const ChartCursor& Cursor() const { return *cursor_; }

 signals:
  // The time window moved: the chart is to be recomputed and redrawn.
  void windowShifted();
  // The window was closed, by its close box or by the main window.
  void closed();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Key preview: the arrow keys reach the cursor whichever control has the focus.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Row {
    QFrame* shape = nullptr;
    QLineEdit* value = nullptr;
    QLabel* name = nullptr;
  };
  class Scroll;

  void BuildLayout();
  QToolButton* AddButton(const char* name, int x);
  // Left and Right move the line; true when the key was one of them.
  bool ArrowKey(const QKeyEvent& key);
  void SetCaptions();
  // The model's state onto the controls and the line.
  void ShowState();
  // Row `row`'s name with its unit, "Engine speed [rpm]"; empty for a channel not drawn.
  QString NameText(int row) const;
  CursorFrame Frame() const;
  void SetImagePointer(Qt::CursorShape shape);

  Session& program_;
  RecordedData& data_;
  const ChartLayout& chart_;
  QScrollArea* box_;
  QWidget* image_;
  QWidget* line_;
  std::unique_ptr<Scroll> scroll_;
  std::unique_ptr<ChartCursor> cursor_;
  bool closing_ = false;

  QLineEdit* timeEdit_ = nullptr;
  QLabel* label1_ = nullptr;
  QLabel* label2_ = nullptr;
  QToolButton* r1_ = nullptr;
  QToolButton* l1_ = nullptr;
  QToolButton* r20_ = nullptr;
  QToolButton* l20_ = nullptr;
  QToolButton* winR_ = nullptr;
  QToolButton* winL_ = nullptr;
  QToolButton* putCursor_ = nullptr;
  QFrame* bevel_ = nullptr;
  std::array<Row, kRecordedChannels> rows_{};
};

}  // namespace orv
