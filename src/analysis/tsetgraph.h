#pragma once
// The graphic setup: edits the recorded data set's graph set or the measurement's, row by row,
// and loads or saves a graph set as a ".grf" file. The rules live in GraphSetup; this window
// mirrors its rows on the controls and passes the clicks on.

#include <QDialog>
#include <QFrame>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "analysis/graphsetup.h"
#include "ecu/session.h"
#include "measure/recordedheader.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QToolButton;

namespace orv {

// A row's line sample: a short line in the row's pen style and colour; a click asks for
// another style.
class TGraphLineSample : public QWidget {
 public:
  explicit TGraphLineSample(QWidget* parent = nullptr);
  void SetPen(int style, std::int32_t color);
  int Style() const { return style_; }
  std::int32_t Color() const { return color_; }
  std::function<void()> onMouseDown;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int style_ = 0;
  std::int32_t color_ = 0;
};

// A row's colour panel; a double-click opens the colour dialog.
class TColorPanel : public QFrame {
 public:
  explicit TColorPanel(QWidget* parent = nullptr);
  void SetColor(std::int32_t color);
  std::int32_t Color() const { return color_; }
  std::function<void()> onDoubleClick;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  std::int32_t color_ = -1;
};

class TSetGraph : public QDialog {
  Q_OBJECT
 public:
  // Edits the graph set of the opened recording.
  TSetGraph(Session& program, RecordedHeader& recorded, QWidget* parent = nullptr);
  // Edits the measurement's graph set, kept in the loaded parameter list.
  explicit TSetGraph(Session& program, QWidget* parent = nullptr);

  // Called after "Set to default" has re-read the shipped list: the measurement window
  // refreshes its live view's labels and sends the channel selection to the ECU.
  std::function<void()> onDefaultsLoaded;

  // Handlers; `row` is 0..14 (the controls are numbered from 1).
  void InitDialog();
  void ShowSet();
  void UpdateSet();
  void OKSetGraph();
  void CancelGraph();
  void ChoiceClick(int row);  // after the check box has toggled
  void ButtonClick(int row);  // after the axis button has toggled
  void SetColor(int row);
  void ShapeMouseDown(int row);
  void PopupMenuItemsClick(int style);
  void OneDisplCheckBoxClick();
  void FileOpenMenuClick();
  void FileSaveMenuClick();
  void DefaultBtnClick();

  const GraphSetup& Setup() const { return setup_; }

 private:
  struct RowControls {
    QLabel* caption = nullptr;
    QCheckBox* check = nullptr;
    QToolButton* axis = nullptr;
    QLineEdit* scale = nullptr;
    QLineEdit* displ = nullptr;
    TColorPanel* panel = nullptr;
    TGraphLineSample* shape = nullptr;
  };

  void BuildLayout();
  void BuildRow(int row);
  void ConnectRow(int row);
  void SetCaptions();
  void SetRowCaptions();
  // The model's rows, title and "One for all" onto the controls.
  void PushRows();

  TSetGraph(Session& program, RecordedHeader* recorded, QWidget* parent);

  Session& program_;
  RecordedHeader* recorded_;  // null while editing the measurement's set
  GraphSetupMode mode_;
  GraphSetup setup_;
  // Set while PushRows writes the controls, so that their change signals are not taken as
  // edits.
  bool pushing_ = false;

  std::array<RowControls, kGraphSlots> rows_{};
  std::array<QLabel*, 8> headings_{};  // Label1..Label8
  QLineEdit* titleEdit_ = nullptr;
  QCheckBox* oneDisplBox_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* defaultButton_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QAction* fileOpenAction_ = nullptr;
  QAction* fileSaveAction_ = nullptr;
  QMenu* linePopup_ = nullptr;
};

}  // namespace orv
