// orv-tool: inspect, convert and export the program's files from the command line.

#include <iostream>

#include "orvtool/commands.h"
#include "orvtool/plot.h"
#include "orvtool/plot_qt.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (orv::tool::IsPlotCommand(args)) return orv::tool::RunPlot(args, std::cerr);
  return orv::tool::Run(args, std::cout, std::cerr);
}
