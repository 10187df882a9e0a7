#pragma once
// The measurement cursor: a vertical line over the chart that reads the time and the value of
// every selected channel in the pixel column under it. It reads only the column values the
// chart already computed (DatMassiv), so what it shows is exactly what is drawn there, and a
// step costs the same whatever the recording's length.
//
// Positions are in pixels. The line's offset counts from the plot's left edge in the visible
// part of the scroll box; the column under it is the scroll position plus that offset. While
// the chart is wider than the visible part ("Extended mode"), the line parks in the middle and
// the chart scrolls under it; at either end of the scroll range the line moves on to the edge.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/recordeddata.h"

namespace orv {

// The horizontal scroll position of the chart. The cursor asks it and moves it; it does not
// own it.
class CursorScroll {
 public:
  virtual ~CursorScroll() = default;
  virtual int Position() const = 0;
  // The view keeps the position within its own range.
  virtual void ScrollTo(int position) = 0;
};

// Where the chart lies, as the main window laid it out.
struct CursorFrame {
  int plotLeft = 0;
  int plotRight = 0;
  int imageWidth = 0;      // the chart image, 20 pixels wider than the plot
  int boxClientWidth = 0;  // the visible part of the scroll box
  int graphMode = 0;       // 0 extended (scrolled), 1 on screen width
};

// A press this close to the line (exclusive) grabs it.
inline constexpr int kCursorGrabDistance = 10;
// Rows of the cursor window: swatch height and the room the window keeps below its frame.
inline constexpr int kCursorSwatchHeight = 21;

// One channel row of the cursor window.
struct CursorRow {
  bool visible = false;    // a channel of the recording
  bool selected = false;   // drawn in the chart: coloured swatch and name
  std::int32_t color = 0;  // 0x00BBGGRR; silver for a channel that is not drawn
  std::string name;        // Windows-1252; empty when not drawn
};

inline constexpr std::int32_t kCursorSilver = 0x00C0C0C0;

class ChartCursor {
 public:
  // `data` and `scroll` must outlive the cursor. `decimalSeparator` is the user's locale's.
  ChartCursor(const RecordedData& data, CursorScroll& scroll, char decimalSeparator = '.');

  // FormRedraw: the chart's layout or time window changed. The line goes back to the plot's
  // left edge, the chart to scroll position 0; then the rows and values are shown again.
  void FormRedraw(const CursorFrame& frame);
  // FormPaint: the rows follow the graph set (a channel that is not drawn shows nothing), then
  // the values at the line are shown.
  void FormPaint();

  // Moves the line by `step` pixels (negative: to the left) and shows the values there.
  void MoveBy(int step);
  // Mov_Cursor: applies MoveStep, then shows the values at the new column.
  void Mov_Cursor();
  // ShowDat: shows the time and the values at the column under the line. Where a drawn
  // channel has no sample in that column, the line moves on to the nearest column that has
  // one, in the direction of the last move.
  void ShowDat();

  // PutCursorBtn: the next press on the chart places the line there.
  void PutCursor();
  // SetCursor: while pointing, places the line at `imageX` (chart image pixels, scroll offset
  // included) and ends pointing. Returns whether it placed the line.
  bool SetCursor(int imageX);
  // A mouse button went down at `imageX`: near the line it starts dragging it. Then SetCursor.
  void MouseDown(int imageX);
  // While dragging, the line follows the mouse.
  void MouseMove(int imageX);
  void MouseUp();
  // The window closes: pointing and dragging end.
  void Close();

  // ---- State ----
  const CursorFrame& Frame() const { return frame_; }
  int CursorOffset() const { return offset_; }
  int PreviousOffset() const { return previousOffset_; }
  int SavedScroll() const { return savedScroll_; }
  int MoveStep() const { return moveStep_; }
  int CursorColumn() const { return column_; }
  int ScrollMax() const { return scrollMax_; }
  int ViewMiddle() const { return viewMiddle_; }
  // (TimeEnd - TimeStart) / columns of the window shown now; 0 where there is none.
  float SecondsPerPixel() const;
  bool PointMode() const { return pointMode_; }
  bool DragMode() const { return dragMode_; }
  // The line's left edge in chart image pixels (MainCursor's place in the scrolled content).
  int LineX() const { return lineX_; }
  // Plot columns C = PlotRight - PlotLeft, never negative.
  int Columns() const;

  // ---- What the window shows ----
  const std::string& TimeText() const { return timeText_; }
  // The value field of row `row` (0..14); a row keeps its text until a new value is shown.
  const std::string& ValueText(int row) const { return values_[static_cast<std::size_t>(row)]; }
  const std::array<CursorRow, kRecordedChannels>& Rows() const { return rows_; }
  // Rows of the recording: ChannelCount kept within 0..15.
  int RowCount() const;

 private:
  // One pass of Mov_Cursor without showing the values.
  void MoveOnce();
  // One pass of ShowDat: true when it set MoveStep to a column that has a value and the line
  // is to move there.
  bool ShowOnce();
  void ScrollBy(int delta);
  // The largest CursorOffset: the line stays on the plot's last column and in the visible part.
  int MaxOffset() const;

  const RecordedData& data_;
  CursorScroll& scroll_;
  char separator_;
  CursorFrame frame_;

  int offset_ = 0;
  int previousOffset_ = 0;
  int savedScroll_ = 0;
  int moveStep_ = 0;
  int column_ = 0;
  int viewMiddle_ = 0;
  int scrollMax_ = 0;
  bool pointMode_ = false;
  bool dragMode_ = false;
  bool holdScroll_ = false;  // a drag: the line moves, the chart does not
  int lineX_ = 0;

  std::string timeText_;
  std::array<std::string, kRecordedChannels> values_{};
  std::array<CursorRow, kRecordedChannels> rows_{};
};

// The window shift buttons: the time window moves by its own length, to the right (`right`)
// or to the left, and stops at the recording's end or start keeping its length. A window of no
// length does not move.
void ShiftTimeWindow(RecordedView& view, double duration, bool right);

// The arrow keys of the cursor window: one pixel, and with Ctrl twenty more after it.
// Negative steps go left.
std::vector<int> CursorArrowSteps(bool right, bool ctrl);

// The cursor window's height and that of its frame (Bevel1) for `channels` rows, with the
// frame's top at `bevelTop`.
struct CursorPanelSize {
  int windowHeight = 0;
  int bevelHeight = 0;
};
CursorPanelSize CursorPanel(int channels, int bevelTop);

}  // namespace orv
