// orv-tool: inspect, convert and export the program's files from the command line.

#include <iostream>

#include "orvtool/commands.h"
#include "orvtool/plot.h"
#include "orvtool/plot_qt.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "orv-tool " << ORV_PACKAGE_VERSION << "\n";
    return 0;
  }
  // Asked for, the usage goes to standard output and is no failure.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << orv::tool::Usage();
    return 0;
  }
  if (orv::tool::IsPlotCommand(args)) return orv::tool::RunPlot(args, std::cerr);
  return orv::tool::Run(args, std::cout, std::cerr);
}
