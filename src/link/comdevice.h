#pragma once
// Which device file stands for a COM port number. As Wine's dosdevices folder does, a link named
// "ports/comN" in the per-user folder maps COMn to any device: the user's own, or the one made
// when a USB adapter was first seen (comports.h). Without one, COMn is the n-th built-in serial
// port, /dev/ttyS<n-1>.

#include <filesystem>

namespace orv {

// Port numbers 1..16 name a device; 0 (a custom port) and anything outside give an empty path.
// A link that is present but points nowhere is still the user's choice: its path is returned
// (opening it then fails) rather than falling back to the built-in port.
std::filesystem::path ComDevicePath(const std::filesystem::path& userDir, int port);

}  // namespace orv
