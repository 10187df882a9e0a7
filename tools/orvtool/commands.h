#pragma once
// The commands of orv-tool, callable from tests: arguments in, text out, an exit status back.

#include <ostream>
#include <string>
#include <vector>

namespace orv::tool {

// `args` are the words after the program name. Output goes to `out`, one-line failures to
// `err`. Returns 0 on success, 1 for a bad or unreadable file, 2 for a wrong command line.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

std::string Usage();

}  // namespace orv::tool
