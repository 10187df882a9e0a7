#include "analysis/cursor.h"

// The measurement cursor's rules: moving the line, scrolling the time window under it, and the
// time and channel values it reads from the chart's columns.

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "base/picture.h"

namespace orv {

namespace {

constexpr const char* kTimePicture = "####0.0#";
constexpr const char* kValuePicture = "#####0.0#;;0";

}  // namespace

ChartCursor::ChartCursor(const RecordedData& data, CursorScroll& scroll, char decimalSeparator)
    : data_(data), scroll_(scroll), separator_(decimalSeparator) {}

int ChartCursor::Columns() const {
  return std::max(frame_.plotRight - frame_.plotLeft, 0);
}

float ChartCursor::SecondsPerPixel() const {
  // A plot of no columns or a window of no length has no time per pixel: the line then reads
  // the window's start wherever it stands. The window may have changed since the layout (a
  // recompute aligns its start, the time selection may leave it changed): the time always
  // follows the window the columns were computed for.
  const int columns = Columns();
  if (columns <= 0) return 0.0f;
  const float perPixel = (data_.view.TimeEnd - data_.view.TimeStart) / static_cast<float>(columns);
  return std::isfinite(perPixel) ? perPixel : 0.0f;
}

int ChartCursor::MaxOffset() const {
  // The last column of the plot is C - 1: column C lies past the window's end and holds no
  // value. With the chart at its end of the scroll range that column stands at this offset.
  return std::max(Columns() - 1 - scrollMax_, 0);
}

int ChartCursor::RowCount() const {
  return std::clamp(data_.header.ChannelCount, 0, kRecordedChannels);
}

// ---- Layout ----

void ChartCursor::FormRedraw(const CursorFrame& frame) {
  frame_ = frame;
  // Only the extended chart is wider than the visible part and scrolls.
  scrollMax_ = frame.graphMode == 0 ? std::max(frame.imageWidth - frame.boxClientWidth, 0) : 0;
  savedScroll_ = 0;
  offset_ = 0;
  previousOffset_ = 0;
  viewMiddle_ = frame.boxClientWidth / 2;
  scroll_.ScrollTo(0);
  lineX_ = frame.plotLeft;

  // A new layout or window: nothing shown before belongs to it, and the line starts afresh.
  moveStep_ = 0;
  for (std::string& value : values_)
    value.clear();
  FormPaint();
}

void ChartCursor::FormPaint() {
  const TSetClass& set = data_.header.GraphSet;
  const int n = RowCount();
  for (int i = 0; i < kRecordedChannels; ++i) {
    CursorRow& row = rows_[static_cast<std::size_t>(i)];
    row.visible = i < n;
    row.selected = row.visible && set.Select[static_cast<std::size_t>(i)] != 0;
    if (row.selected) {
      row.color = set.Color[static_cast<std::size_t>(i)];
      row.name = data_.header.Channels[static_cast<std::size_t>(i)].Name;
    } else {
      row.color = kCursorSilver;
      row.name.clear();
      values_[static_cast<std::size_t>(i)].clear();
    }
  }
  ShowDat();
}

// ---- Moving ----

void ChartCursor::MoveBy(int step) {
  moveStep_ = step;
  Mov_Cursor();
}

void ChartCursor::Mov_Cursor() {
  MoveOnce();
  ShowDat();
}

void ChartCursor::ScrollBy(int delta) {
  const long long target = static_cast<long long>(scroll_.Position()) + delta;
  scroll_.ScrollTo(static_cast<int>(std::clamp<long long>(target, 0, scrollMax_)));
}

void ChartCursor::MoveOnce() {
  scroll_.ScrollTo(savedScroll_);
  offset_ += moveStep_;
  // The line stays in the visible part of the plot.
  const int maxOffset = MaxOffset();
  if (offset_ > maxOffset) offset_ = maxOffset;
  if (offset_ < 0) offset_ = 0;
  // While the line is dragged the chart holds still: the pointer stays where it is on the
  // screen, so a scroll would move the column under it again at every mouse event.
  if (holdScroll_) {
    previousOffset_ = offset_;
    savedScroll_ = scroll_.Position();
    lineX_ = savedScroll_ + offset_ + frame_.plotLeft;
    return;
  }

  // The chart scrolls by `delta` and the line keeps its column: whatever part of the scroll
  // the range refuses, the line moves instead.
  auto follow = [this](int delta) {
    const int before = scroll_.Position();
    ScrollBy(delta);
    offset_ -= scroll_.Position() - before;
  };

  int s = scroll_.Position();
  // Leaving the middle to the right at the end of the scroll range: the chart goes to its end.
  if (viewMiddle_ < offset_ && previousOffset_ == viewMiddle_ && s + moveStep_ > scrollMax_) {
    moveStep_ = scrollMax_;
    follow(scrollMax_);
  }
  // Coming back to the middle from the right at the end of the range: the line parks there.
  if (viewMiddle_ > offset_ && viewMiddle_ < previousOffset_ && s == scrollMax_) {
    moveStep_ = offset_ - viewMiddle_;
    follow(moveStep_);
  }
  // Past the middle while the chart can still scroll that way: the chart moves instead.
  s = scroll_.Position();
  if ((moveStep_ > 0 && offset_ > viewMiddle_ && s + 1 < scrollMax_) ||
      (moveStep_ < 0 && offset_ < viewMiddle_ && s > 0)) {
    if (!(viewMiddle_ <= previousOffset_ && s + moveStep_ >= 0)) moveStep_ = offset_ - viewMiddle_;
    follow(moveStep_);
  }

  previousOffset_ = offset_;
  savedScroll_ = scroll_.Position();
  lineX_ = savedScroll_ + offset_ + frame_.plotLeft;
}

// ---- Showing ----

void ChartCursor::ShowDat() {
  // Each snap moves the line onto a column that holds a value; when a move cannot get there
  // (the scroll range or the line's clamp refuse it), the next pass may snap back. A line
  // never needs more snaps than the plot has columns.
  const int limit = Columns();
  for (int snaps = 0; ShowOnce() && snaps < limit; ++snaps)
    MoveOnce();
}

bool ChartCursor::ShowOnce() {
  column_ = scroll_.Position() + offset_;
  double time = static_cast<double>(column_) * SecondsPerPixel() + data_.view.TimeStart;
  if (!std::isfinite(time)) time = 0.0;
  timeText_ = FormatPicture(time, kTimePicture, separator_);

  const TSetClass& set = data_.header.GraphSet;
  const int columns = Columns();
  // Only the first channel without a value here may move the line on; once it cannot, every
  // row shows what this column holds, and nothing where it holds no value.
  bool maySnap = true;
  for (int i = 0; i < RowCount(); ++i) {
    if (set.Select[static_cast<std::size_t>(i)] == 0) continue;
    std::string& text = values_[static_cast<std::size_t>(i)];
    const std::vector<float>& cells = data_.view.DatMassiv[static_cast<std::size_t>(i)];
    // Only columns of the plot that the recompute filled can be read.
    const int readable =
        static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(columns), cells.size()));
    if (column_ >= 0 && column_ < readable &&
        cells[static_cast<std::size_t>(column_)] != kNoValue) {
      const float v = cells[static_cast<std::size_t>(column_)];
      // A value too large for the chart has no number to show.
      text = std::isfinite(v) ? FormatPicture(v, kValuePicture, separator_) : std::string();
      continue;
    }
    text.clear();
    if (!maySnap) continue;
    maySnap = false;
    // No sample of this channel here: look for the nearest one in the direction of the move.
    const int dir = moveStep_ >= 0 ? 1 : -1;
    int j = dir > 0 ? std::max(column_ + 1, 0) : std::min(column_ - 1, readable - 1);
    while (j >= 0 && j < readable && cells[static_cast<std::size_t>(j)] == kNoValue)
      j += dir;
    const bool found = j >= 0 && j < readable;
    // The line standing at the right edge of the visible part does not move on.
    const bool atRightEdge = offset_ == frame_.boxClientWidth - frame_.plotLeft;
    if (found && !atRightEdge && column_ < columns) {
      moveStep_ = j - column_;
      return true;
    }
  }
  return false;
}

// ---- Pointing and dragging ----

void ChartCursor::PutCursor() {
  savedScroll_ = 0;
  previousOffset_ = 0;
  offset_ = 0;
  pointMode_ = true;
}

bool ChartCursor::SetCursor(int imageX) {
  if (!pointMode_) return false;
  const int s = scroll_.Position();
  moveStep_ = imageX - frame_.plotLeft - s - offset_;
  savedScroll_ = s;
  Mov_Cursor();
  pointMode_ = false;
  return true;
}

void ChartCursor::MouseDown(int imageX) {
  if (std::abs(imageX - lineX_) < kCursorGrabDistance) dragMode_ = true;
  SetCursor(imageX);
}

void ChartCursor::MouseMove(int imageX) {
  if (!dragMode_) return;
  pointMode_ = true;
  holdScroll_ = true;
  SetCursor(imageX);
  holdScroll_ = false;
}

void ChartCursor::MouseUp() {
  dragMode_ = false;
}

void ChartCursor::Close() {
  pointMode_ = false;
  dragMode_ = false;
}

// ---- Window shift, keys, panel ----

void ShiftTimeWindow(RecordedView& view, double duration, bool right) {
  const float span = view.TimeEnd - view.TimeStart;
  if (!(span > 0.0f) || !std::isfinite(span) || !std::isfinite(duration)) return;
  if (right) {
    if (static_cast<double>(view.TimeEnd) + span > duration) {
      view.TimeEnd = static_cast<float>(duration);
      view.TimeStart = view.TimeEnd - span;
    } else {
      view.TimeStart += span;
      view.TimeEnd += span;
    }
  } else {
    if (view.TimeStart - span < 0.0f) {
      view.TimeStart = 0.0f;
      view.TimeEnd = span;
    } else {
      view.TimeStart -= span;
      view.TimeEnd -= span;
    }
  }
}

std::vector<int> CursorArrowSteps(bool right, bool ctrl) {
  const int dir = right ? 1 : -1;
  if (ctrl) return {dir, 20 * dir};
  return {dir};
}

CursorPanelSize CursorPanel(int channels, int bevelTop) {
  const int n = std::clamp(channels, 0, kRecordedChannels);
  const int rows = (kCursorSwatchHeight + 2) * n;
  return {rows + bevelTop + 35, rows + 5};
}

}  // namespace orv
