/*
 * Sorts serial ports by device name and bus, and finds an adapter's stable link. ttyUSB or ttyACM
 * names, or anything on USB, become adapters. ttyS plus digits becomes a built-in port or a
 * placeholder, depending on the hardware flag. Anything else is refused.
 */
#include "link/serialports.h"

// Sorting the machine's serial ports into adapters and built-in ports, and the stable path of an
// adapter.

#include <algorithm>
#include <cctype>
#include <system_error>

namespace orv {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool DigitsOnly(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
}

}  // namespace

bool ClassifySerialPort(std::string_view name, bool onUsb, bool hardware, SerialPortKind& kind) {
  if (StartsWith(name, "ttyUSB") || StartsWith(name, "ttyACM") || onUsb) {
    kind = SerialPortKind::Adapter;
    return true;
  }
  // substr(4) skips "ttyS": "ttyS0" passes, while "ttyS" alone or "ttySAC0" fails because
  // DigitsOnly rejects empty or non-digit tails.
  if (StartsWith(name, "ttyS") && DigitsOnly(name.substr(4))) {
    kind = hardware ? SerialPortKind::BuiltIn : SerialPortKind::Placeholder;
    return true;
  }
  return false;
}

std::string StableSerialPath(const std::filesystem::path& byIdDir, const std::string& device) {
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::canonical(device, ec);
  // A device that cannot be resolved gets no stable path.
  if (ec) return {};
  std::vector<std::string> matches;
  for (std::filesystem::directory_iterator it(byIdDir, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code linkEc;
    // A link that fails to resolve is skipped rather than ending the scan.
    if (std::filesystem::canonical(it->path(), linkEc) == target && !linkEc)
      matches.push_back(it->path().string());
  }
  if (matches.empty()) return {};
  // The smallest name is chosen, so the result does not depend on directory order.
  return *std::min_element(matches.begin(), matches.end());
}

}  // namespace orv
