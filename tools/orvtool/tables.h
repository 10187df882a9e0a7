#pragma once
// orv-tool dat export FILE --csv [--from S --to S] [OUT] and
// orv-tool dat stats FILE [--from S --to S]: a recording's samples as CSV, and the minimum,
// maximum, mean and the times of minimum and maximum of every channel as JSON.

#include <ostream>
#include <string>
#include <vector>

#include "measure/datalogfile.h"

namespace orv::tool {

// Why a data log file is refused: its refusal, and of a file cut short how many of the samples
// its header promises are whole ("N of M samples") and that --partial reads them.
std::string RefusalOf(const DataLogHeaderResult& read);

// The words name one of the two commands (the plain text export has no --csv).
bool IsTableCommand(const std::vector<std::string>& args);
// Runs it: 0 done, 1 a bad file (one line on `err`, no output file), 2 a wrong command line.
int RunTableCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace orv::tool
