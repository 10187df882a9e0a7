/*
 * Builds the --list-ports text: one line per present device, numbered by its place in `devices`,
 * so a skipped entry keeps its COM number.
 */
#include "orvhub/hubports.h"

// The list of COM ports that orv-hub --list-ports prints.

#include <algorithm>

namespace orv::hub {

std::string PortListText(const std::vector<ComPortDevice>& devices) {
  std::size_t width = 0;
  for (const ComPortDevice& d : devices)
    width = std::max(width, d.device.size());
  std::string out;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const ComPortDevice& d = devices[i];
    if (!d.Present()) continue;
    std::string line = "COM" + std::to_string(i + 1);
    line.resize(7, ' ');
    line += d.device;
    // Product and stable name start two columns past the widest device path, absent entries
    // included; a line with neither gets no padding.
    if (!d.product.empty() || !d.stablePath.empty()) line.resize(7 + width + 2, ' ');
    line += d.product;
    if (!d.stablePath.empty()) line += (d.product.empty() ? "" : "  ") + d.stablePath;
    out += line + "\n";
  }
  if (out.empty()) out = "No serial ports.\n";
  return out;
}

}  // namespace orv::hub
