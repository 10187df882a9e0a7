// orv-tool: inspect, convert and export the program's files from the command line.

#include <iostream>

#include "orvtool/commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return orv::tool::Run(args, std::cout, std::cerr);
}
