#include "app/mainrules.h"

// The main window's rules without widgets: the minimum size, the chart area's size, centring,
// the graph mode of a menu item, the caption and the dropped file.

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace orv {

bool WindowTooSmall(int width, int height) {
  return width < kMinMainWidth || height < kMinMainHeight;
}

Size ScrollBoxSize(int clientWidth, int clientHeight) {
  return {clientWidth - 6, clientHeight - 60};
}

Point CentreIn(Size outer, Size inner) {
  return {(outer.width - inner.width) / 2, (outer.height - inner.height) / 2};
}

Point CentredOnScreen(Point origin, Size area, Size window) {
  const Point offset = CentreIn(area, window);
  return {origin.x + std::max(offset.x, 0), origin.y + std::max(offset.y, 0)};
}

int GraphModeForItem(int item) {
  return item == 0 ? 0 : 1;
}

std::string MainCaption(std::string_view appTitle, std::string_view openFile) {
  std::string caption(appTitle);
  if (!openFile.empty()) {
    caption += " - ";
    caption += openFile;
  }
  return caption;
}

std::optional<std::string> DroppedDataFile(const std::vector<std::string>& files) {
  for (const std::string& f : files) {
    std::string ext = std::filesystem::path(f).extension().string();
    for (char& c : ext)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".dat") return f;
  }
  return std::nullopt;
}

}  // namespace orv
