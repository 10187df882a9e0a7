#include "link/comdevice.h"

// The device file that a COM port number stands for.

#include <string>
#include <system_error>

namespace orv {

namespace {
constexpr int kFirstPort = 1;
constexpr int kLastPort = 16;
}  // namespace

std::filesystem::path ComDevicePath(const std::filesystem::path& userDir, int port) {
  if (port < kFirstPort || port > kLastPort) return {};
  const std::string number = std::to_string(port);
  if (!userDir.empty()) {
    std::filesystem::path mapped = userDir / "ports" / ("com" + number);
    // symlink_status: a dangling link counts as present.
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(mapped, ec))) return mapped;
  }
  return "/dev/ttyS" + std::to_string(port - 1);
}

}  // namespace orv
