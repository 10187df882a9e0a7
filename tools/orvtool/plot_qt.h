#pragma once
// orv-tool dat plot with painting: see plot.h.

#include <ostream>
#include <string>
#include <vector>

namespace orv::tool {

// `args` start with "dat" "plot". 0 when the file was written, 1 for a bad recording, graph set
// or output file (one line on `err`, no output file), 2 for a wrong command line.
int RunPlot(const std::vector<std::string>& args, std::ostream& err);

}  // namespace orv::tool
