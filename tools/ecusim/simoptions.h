#pragma once
// Command line of the ecu-sim program.

#include <string>
#include <vector>

#include "ecumodel.h"

namespace orv::sim {

struct SimOptions {
  bool help = false;
  bool verbose = false;  // each exchange in hexadecimal on stderr
  bool instant = false;  // answer at once instead of at the line's speed
  std::string link;      // symlink to the device, made at start and removed at exit
  // When the ECU vanishes the terminal closes too, as when the adapter is pulled out; otherwise
  // the line stays and only the ECU falls silent, as when it loses power.
  bool hangUpOnVanish = false;
  EcuConfig ecu;
  Faults faults;
};

// Reads the arguments after the program name. Returns an error text, empty when all is well.
std::string ParseSimOptions(const std::vector<std::string>& args, SimOptions& out);
std::string SimUsage();

}  // namespace orv::sim
