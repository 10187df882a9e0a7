#pragma once
// The live view beside the measurement window: the current values as a list, or a moving graph
// that draws one column per sample and starts again at the left edge on a clean grid.

#include <QWidget>

namespace orv {

class MeasureRun;
class Session;

class TViewDatForm : public QWidget {
  Q_OBJECT

 public:
  explicit TViewDatForm(Session& program, QWidget* parent = nullptr);
  ~TViewDatForm() override;

  // Places the window, fills the labels of the chosen channels and applies the display mode.
  // The measurement window calls it once the parameter list is loaded, then shows the view.
  void FormShow();
  // Refills the designation, name and unit texts (also after the list was reloaded).
  void ShowLabel();
  // Applies the graphic-view setting: list or moving graph.
  void ChangeView();
  // Clears the graph and draws the grid; the next sample starts at the left edge.
  void StartDraw();
  // Takes the newest sample of the run: its shown values and the limitation channel mark.
  void Draw(const MeasureRun& run);
  // Writes the torque-limitation text into the status bar.
  void ShowLimStatus(int status);
  // Closing by the measurement window: stores the position and does not report a user close.
  void CloseFromOwner();

 signals:
  // The user closed the view; the measurement window closes as well.
  void closedByUser();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Impl;
  Impl* d_;  // owned; deleted in the destructor
  Session& program_;
};

}  // namespace orv
