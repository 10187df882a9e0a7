#pragma once
// The live view beside the measurement window: the current values as a list, or a moving graph
// that draws one column per sample and starts again at the left edge on a clean grid. A sample
// repaints only what it changed: the list cells whose text changed, the graph's new column and
// the value labels that moved.

#include <QWidget>
#include <span>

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
  // Shows one sample's values, one per chosen channel; `limitIndex` is the channel that carries
  // the torque-limitation status, -1 for none.
  void ShowValues(std::span<const double> values, int limitIndex);
  // Paints the whole view again: the graph from the run's points, and every control over it.
  void Redraw();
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
