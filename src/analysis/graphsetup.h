#pragma once
// The graphic setup's rules without its widgets: which row controls show and are enabled, the
// four-axes limit, the scale and displacement texts and how they become numbers, and the graph
// set files. The window mirrors a GraphSetup's rows on its controls.
//
// Rows are numbered 0..14 like the slots of the graph set. Rows from the channel count on stay
// hidden and their graph set entries are never changed here, except by loading a file.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/services.h"
#include "lists/graphset.h"
#include "lists/paramlist.h"

namespace orv {

enum class GraphSetupMode { Recorded, Measurement };

// At most this many channels carry their own value axis.
inline constexpr int AxisLimit = 4;
// The scale field holds up to four characters: a digit, one character (normally the decimal
// separator) and two digits; the displacement field an optional sign or digit and four digits.
inline constexpr int kScaleFieldChars = 4;
inline constexpr int kDisplFieldChars = 5;

// The scale as the field shows it: trunc(scale x 1000) x 0.001 in its shortest decimal form,
// so at most three decimals ("2.5", "0.125", 12.3456 gives "12.345"). `sep` is the decimal
// separator of the user's locale.
std::string FormatScaleText(float scale, char sep = '.');
// A scale text as a number: spaces (blank places of the field) are ignored, '.' and ',' both
// count as the decimal separator; at least one digit, at most one separator, nothing else.
// Empty when the text is no such number.
std::optional<float> ParseScaleText(std::string_view text);
// A displacement text as an integer: spaces ignored, an optional sign, then digits within the
// int32 range. Empty when the text is no such number.
std::optional<std::int32_t> ParseDisplText(std::string_view text);

// What the controls of one row show.
struct GraphSetupRow {
  bool visible = false;      // caption, check box, axis button, scale, colour, line sample
  bool selected = false;     // CheckBox
  bool axisDown = false;     // SpeedButton
  bool axisEnabled = false;  // SpeedButton
  bool editEnabled = false;  // scale field, displacement field, colour panel
  bool displVisible = false;
  std::string scaleText;
  std::string displText;
  std::int32_t color = 0;  // 0x00BBGGRR
  std::uint8_t lineStyle = 0;

  bool operator==(const GraphSetupRow&) const = default;
};

class GraphSetup {
 public:
  // `target` must outlive the setup; `channelCount` is clamped to 0..15.
  GraphSetup(TSetClass& target, int channelCount, char decimalSeparator = '.');

  // Shows rows below the channel count and hides the others, then ShowSet; sets the
  // initialised flag.
  void InitDialog();
  // Graph set to rows: selection, axes (the axis count and the limit), texts, colours, line
  // styles, title and "One for all". A row that is not selected never has its axis down, so
  // the axis count is that of rows both selected and with an axis.
  void ShowSet();
  // Rows to graph set. A scale or displacement text that is no number keeps the graph set's
  // value, and the field shows that value again. The title is cut to 255 characters.
  void UpdateSet();

  // The row's check box was clicked; ignored until InitDialog has run.
  void ChoiceClick(int row, bool checked);
  // The row's axis button has toggled to `down`.
  void ButtonClick(int row, bool down);
  // The colour dialog confirmed `color` for the row's panel; ignored while the panel is
  // disabled.
  void SetColor(int row, std::int32_t color);
  // The line sample of `row` was clicked; PopupMenuItemsClick then sets its style (0..3).
  void ShapeMouseDown(int row);
  void PopupMenuItemsClick(int style);
  void OneDisplCheckBoxClick(bool checked);
  // OK: UpdateSet and clear the initialised flag.
  void OKSetGraph();

  // Edits typed into the fields (the window passes them on as they change).
  void SetScaleText(int row, std::string text);
  void SetDisplText(int row, std::string text);
  // Windows-1252 bytes.
  void SetTitle(std::string title) { title_ = std::move(title); }

  const GraphSetupRow& Row(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
  int ChannelCount() const { return count_; }
  int AxisCount() const { return axisCount_; }
  int ShapeRow() const { return shapeRow_; }
  bool Initialised() const { return initialised_; }
  const std::string& Title() const { return title_; }
  bool OneForAll() const { return oneForAll_; }
  TSetClass& Target() { return target_; }

 private:
  bool InRange(int row) const { return row >= 0 && row < count_; }
  void CountAxes();
  // At the limit every axis button that is up is disabled; below it the buttons of all
  // selected rows are enabled.
  void ApplyAxisLimit();
  void ApplyDisplVisibility();

  TSetClass& target_;
  int count_;
  char sep_;
  std::array<GraphSetupRow, kGraphSlots> rows_{};
  std::string title_;
  bool oneForAll_ = false;
  int axisCount_ = 0;
  int shapeRow_ = 0;
  bool initialised_ = false;
};

// ---- Graph set files ----

// The filter of both file dialogs: "Graph set file" with "*.grf".
std::vector<FileFilter> GraphSetFileFilter();
// The save dialog's default extension: ".grf" is added to a name without an extension.
std::filesystem::path WithGraphSetExtension(std::filesystem::path path);

// Writes the set as one graph set block, all 15 entries (a title above 255 characters is cut
// in the set as well), to a temporary file renamed into place. On failure shows "Failed to
// create file: `<path>`" and returns false; an old file stays as it was.
bool SaveGraphSetFile(const std::filesystem::path& path, TSetClass& set, MessageBoxes& boxes);

enum class GraphSetLoad {
  Loaded,   // the whole block
  Partly,   // the file ended early: the fields it holds were taken, the rest kept
  Refused,  // nothing taken: unreadable, too short for one entry, or a bad title length
};
// Reads a graph set file into `set`, all 15 entries. A refused file shows "This is not a file
// of data!" and leaves the set as it was.
GraphSetLoad LoadGraphSetFile(const std::filesystem::path& path, TSetClass& set,
                              MessageBoxes& boxes);

// "Set to default": re-reads the shipped list at list.shippedListPath, which replaces the
// channel records and the measurement's graph set. A list that cannot be read is reported
// and changes nothing. True when the list was loaded.
bool ReloadShippedList(ParamList& list, int channelCount, MessageBoxes& boxes);

}  // namespace orv
