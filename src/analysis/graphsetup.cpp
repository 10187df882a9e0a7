/*
 * Keeps the setup dialog's state as plain rows that the window mirrors. ShowSet copies the graph
 * set into the rows, the click and edit handlers change only the rows, and among the dialog's
 * methods only UpdateSet writes the rows back to the set. InitDialog must run first, because check
 * box clicks are ignored until it has. Each change to selection or axes recounts the axes before
 * reapplying the limit, since the limit reads the count.
 */
#include "analysis/graphsetup.h"

// The graphic setup's rules: the rows' show and enable states, the scale and displacement texts,
// and loading and saving graph set files.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "base/atomicfile.h"
#include "common/catalogue.h"

namespace orv {

namespace {

// Spaces stand for blank places of a fixed-width field, so both parsers drop them anywhere in the
// text: " 1 2" reads as "12".
std::string WithoutSpaces(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string FormatScaleText(float scale, char sep) {
  // Truncation toward zero, not rounding: 12.3456 gives 12345.6 and so 12345 thousandths, and
  // -0.1259 gives -125.
  double thousandths = std::trunc(static_cast<double>(scale) * 1000.0);
  if (std::isnan(thousandths)) return "0";
  // Far beyond anything a graph uses; keeps the integer conversion defined.
  constexpr double kLimit = 9.0e15;
  thousandths = std::clamp(thousandths, -kLimit, kLimit);
  const auto t = static_cast<std::int64_t>(thousandths);
  // Anything smaller than one thousandth in size, negative included, shows as "0" and never as
  // "-0".
  if (t == 0) return "0";
  const std::uint64_t magnitude = t < 0 ? static_cast<std::uint64_t>(-t) : t;
  std::string text = t < 0 ? "-" : "";
  text += std::to_string(magnitude / 1000);
  if (const auto frac = magnitude % 1000; frac != 0) {
    std::string digits = std::to_string(frac);
    // Pads the remainder to three digits before trailing zeros are dropped. For example, 0.0625
    // gives 62, then "062", then "0.062", while 2.5 gives remainder 500, then "5", then "2.5".
    digits.insert(0, 3 - digits.size(), '0');
    while (digits.back() == '0')
      digits.pop_back();
    text += sep;
    text += digits;
  }
  return text;
}

std::optional<float> ParseScaleText(std::string_view text) {
  std::string s = WithoutSpaces(text);
  int digits = 0;
  int separators = 0;
  // Commas are rewritten to points in place, so "1,5" becomes "1.5" for from_chars. A sign or a
  // letter refuses the text, so a negative scale cannot be typed.
  for (char& c : s) {
    if (IsDigit(c)) {
      ++digits;
    } else if (c == '.' || c == ',') {
      ++separators;
      c = '.';
    } else {
      return std::nullopt;
    }
  }
  // Texts such as "." or "1.2,3" fail here, before any conversion.
  if (digits == 0 || separators > 1) return std::nullopt;
  double value = 0.0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The whole text must be consumed; a text that is only partly read is refused.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  // Written as a negated comparison, so anything not at or below the largest float is refused
  // before the narrowing cast.
  if (!(value <= static_cast<double>(std::numeric_limits<float>::max()))) return std::nullopt;
  return static_cast<float>(value);
}

std::optional<std::int32_t> ParseDisplText(std::string_view text) {
  const std::string s = WithoutSpaces(text);
  std::size_t at = 0;
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    at = 1;
  }
  // An empty text or a lone sign leaves no digits and is refused.
  if (at == s.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; at < s.size(); ++at) {
    if (!IsDigit(s[at])) return std::nullopt;
    value = value * 10 + (s[at] - '0');
    // The bound is one above the int32 maximum, so "-2147483648" can still pass; it also stops the
    // accumulator long before int64 could overflow.
    if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1)
      return std::nullopt;
  }
  if (negative) value = -value;
  // The positive counterpart, "2147483648", is refused here.
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// ---- The dialog's rules ----

GraphSetup::GraphSetup(TSetClass& target, int channelCount, char decimalSeparator)
    : target_(target), count_(std::clamp(channelCount, 0, kGraphSlots)), sep_(decimalSeparator) {}

void GraphSetup::InitDialog() {
  for (int k = 0; k < kGraphSlots; ++k)
    rows_[static_cast<std::size_t>(k)].visible = k < count_;
  ShowSet();
  initialised_ = true;
}

void GraphSetup::ShowSet() {
  for (int k = 0; k < count_; ++k) {
    const auto i = static_cast<std::size_t>(k);
    auto& row = rows_[i];
    row.selected = target_.Select[i] != 0;
    // An unselected row keeps its axis: the button shows it, disabled, and OK writes it back.
    row.axisDown = target_.Axis[i] != 0;
    // The row's fields are editable exactly when the row is selected; any nonzero Select entry
    // counts as selected.
    row.editEnabled = row.selected;
    row.scaleText = FormatScaleText(target_.Scale[i], sep_);
    row.displText = std::to_string(target_.Displ[i]);
    row.color = target_.Color[i];
    row.lineStyle = target_.LineStyle[i];
  }
  // Counting comes first, because ApplyAxisLimit decides each button from the count.
  CountAxes();
  ApplyAxisLimit();
  title_ = target_.Title;
  oneForAll_ = target_.OneForAll != 0;
  ApplyDisplVisibility();
}

void GraphSetup::UpdateSet() {
  for (int k = 0; k < count_; ++k) {
    const auto i = static_cast<std::size_t>(k);
    auto& row = rows_[i];
    target_.Select[i] = row.selected ? 1 : 0;
    target_.Axis[i] = row.axisDown ? 1 : 0;
    // A text that does not parse is replaced by the set's current value, so after OK the field and
    // the set agree again.
    if (const auto scale = ParseScaleText(row.scaleText))
      target_.Scale[i] = *scale;
    else
      row.scaleText = FormatScaleText(target_.Scale[i], sep_);
    if (const auto displ = ParseDisplText(row.displText))
      target_.Displ[i] = *displ;
    else
      row.displText = std::to_string(target_.Displ[i]);
    target_.Color[i] = row.color;
    target_.LineStyle[i] = row.lineStyle;
  }
  if (title_.size() > kMaxGraphTitle) title_.resize(kMaxGraphTitle);
  target_.Title = title_;
  target_.OneForAll = oneForAll_ ? 1 : 0;
}

void GraphSetup::ChoiceClick(int row, bool checked) {
  // Before InitDialog the rows hold no copy of the set, so clicks are ignored.
  if (!initialised_ || !InRange(row)) return;
  auto& r = rows_[static_cast<std::size_t>(row)];
  r.selected = checked;
  r.editEnabled = checked;
  // Unchecking also raises the axis, which keeps the rule that only selected rows hold an axis and
  // can free a place under the limit.
  if (!checked) r.axisDown = false;
  CountAxes();
  ApplyAxisLimit();
}

void GraphSetup::ButtonClick(int row, bool down) {
  if (!InRange(row)) return;
  auto& r = rows_[static_cast<std::size_t>(row)];
  // A disabled button cannot be pressed; a caller that tries anyway changes nothing.
  if (!r.axisEnabled && down != r.axisDown) return;
  r.axisDown = down;
  CountAxes();
  ApplyAxisLimit();
}

void GraphSetup::SetColor(int row, std::int32_t color) {
  if (!InRange(row)) return;
  auto& r = rows_[static_cast<std::size_t>(row)];
  // A disabled panel keeps its colour, so an unselected row keeps the set's colour.
  if (r.editEnabled) r.color = color;
}

void GraphSetup::ShapeMouseDown(int row) {
  if (InRange(row)) shapeRow_ = row;
}

void GraphSetup::PopupMenuItemsClick(int style) {
  // Only styles 0..3 are accepted. With no channels, the default shapeRow_ of 0 is out of range
  // and nothing changes.
  if (style < 0 || style > 3 || !InRange(shapeRow_)) return;
  rows_[static_cast<std::size_t>(shapeRow_)].lineStyle = static_cast<std::uint8_t>(style);
}

void GraphSetup::OneDisplCheckBoxClick(bool checked) {
  oneForAll_ = checked;
  ApplyDisplVisibility();
}

void GraphSetup::OKSetGraph() {
  UpdateSet();
  // With the flag cleared, check box clicks are ignored again until the next InitDialog.
  initialised_ = false;
}

void GraphSetup::SetScaleText(int row, std::string text) {
  // Stored exactly as typed; it is checked only in UpdateSet.
  if (InRange(row)) rows_[static_cast<std::size_t>(row)].scaleText = std::move(text);
}

void GraphSetup::SetDisplText(int row, std::string text) {
  if (InRange(row)) rows_[static_cast<std::size_t>(row)].displText = std::move(text);
}

void GraphSetup::CountAxes() {
  axisCount_ = 0;
  for (int k = 0; k < count_; ++k)
    if (rows_[static_cast<std::size_t>(k)].axisDown) ++axisCount_;
}

void GraphSetup::ApplyAxisLimit() {
  // A list or file may carry more than four axes; at or above the limit no further one can
  // be added.
  const bool full = axisCount_ >= AxisLimit;
  for (int k = 0; k < count_; ++k) {
    auto& r = rows_[static_cast<std::size_t>(k)];
    // With four axes down, those four buttons stay enabled so they can be raised, and the buttons
    // of all other selected rows are disabled. An unselected row's button is always disabled.
    r.axisEnabled = r.selected && (r.axisDown || !full);
  }
}

void GraphSetup::ApplyDisplVisibility() {
  for (int k = 0; k < count_; ++k)
    rows_[static_cast<std::size_t>(k)].displVisible = k == 0 || !oneForAll_;
}

// ---- Graph set files ----

std::vector<FileFilter> GraphSetFileFilter() {
  return {{std::string(Msg(msgGsFileFilter)), "*.grf"}};
}

std::filesystem::path WithGraphSetExtension(std::filesystem::path path) {
  // "set" becomes "set.grf", while "set.txt" keeps its own extension.
  if (!path.has_extension()) path += ".grf";
  return path;
}

bool SaveGraphSetFile(const std::filesystem::path& path, TSetClass& set, MessageBoxes& boxes) {
  if (WriteFileAtomic(path, EncodeGraphSetBlock(set))) return true;
  boxes.Show(std::string(Msg(msgErrCreateFile)) + "`" + path.string() + "`", Msg(msgErrRecord),
             MsgStyle::Error);
  return false;
}

GraphSetLoad LoadGraphSetFile(const std::filesystem::path& path, TSetClass& set,
                              MessageBoxes& boxes) {
  // Bytes behind the block are not part of it; the largest block has a 255-character title.
  constexpr std::size_t kMaxBlock = kGraphSetFixedBytes + kMaxGraphTitle + 1;
  const auto bytes = ReadFileHead(path, kMaxBlock);
  // Shorter than the first entry: the file holds nothing of a graph set.
  const bool readable = bytes && bytes->size() >= sizeof(std::int32_t);
  if (readable) {
    switch (ReadGraphSetFile(*bytes, set)) {
      case GraphSetFileRead::Complete:
        return GraphSetLoad::Loaded;
      case GraphSetFileRead::Short:
        return GraphSetLoad::Partly;
      // A bad title length gets the same warning as an unreadable file.
      case GraphSetFileRead::BadTitle:
        break;
    }
  }
  boxes.Show(Msg(msgErrNotDataFile), Msg(msgErrRead), MsgStyle::Warning);
  return GraphSetLoad::Refused;
}

bool ReloadShippedList(ParamList& list, int channelCount, MessageBoxes& boxes) {
  // Copied before ReadLstFile fills the list, so the message names the path that was asked for.
  const auto path = list.shippedListPath;
  switch (ReadLstFile(path, list, channelCount, boxes)) {
    case LstRead::Loaded:
      return true;
    case LstRead::CannotOpen:
      // The list reader keeps quiet about a missing file, as the lookup has fallbacks; here
      // there is none, and the user pressed the button for this file.
      boxes.Show(std::string(Msg(msgErrRead)) + " `" + path.string() + "`", Msg(msgErrRead),
                 MsgStyle::Warning);
      return false;
    case LstRead::NotDataFile:
    case LstRead::Corrupt:
      return false;  // reported by the reader
  }
  // Reached only by a value outside the listed results.
  return false;
}

}  // namespace orv
