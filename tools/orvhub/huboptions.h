#pragma once
// Command line of the orv-hub program.

#include <cstdint>
#include <string>
#include <vector>

namespace orv::hub {

struct HubOptions {
  bool help = false;
  bool version = false;               // print the version and end
  bool verbose = false;               // each request and reply in hexadecimal on stderr
  bool listPorts = false;             // print the COM ports and the devices behind them
  std::string device;                 // a device path, or COMn as the program names ports
  int comPort = 0;                    // n when the device was given as COMn, else 0
  std::uint32_t inputTimeoutMs = 10;  // the program's default input time-out
  std::string blockName;              // empty: the user's own block, DefaultBlockName()
};

// Reads the arguments after the program name. Returns an error text, empty when all is well.
std::string ParseHubOptions(const std::vector<std::string>& args, HubOptions& out);
std::string HubUsage();

}  // namespace orv::hub
