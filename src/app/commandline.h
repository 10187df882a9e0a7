#pragma once
// The program's command line: `vna-orv [FILE.dat]`, `vna-orv --version`, `vna-orv --help`.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace orv {

class VerInfo;

struct CommandLine {
  enum class Action {
    Run,      // start the program, opening `file` when one is given
    Version,  // print the version and end
    Help,     // print the usage and end
    Wrong     // print `problem` and the usage on the error stream, end with status 2
  };
  Action action = Action::Run;
  std::filesystem::path file;
  std::string problem;
  // The unknown option starts with a single dash: it may be one of the toolkit's own
  // ("-platform offscreen"), which only the toolkit can take out.
  bool maybeToolkitOption = false;
};

// `args` without the program name. The toolkit's own options are taken out before.
CommandLine ParseCommandLine(std::span<const std::string> args);

std::string UsageText(std::string_view programName);
// The version as the package has it: a file version's first three numbers ("0.1.0" of
// "0.1.0.0"); the build number is shown in the about box only.
std::string PackageVersion(std::string_view fileVersion);
// "VNA-ORV <package version>" of the file version, or of the fixed block's numbers when the
// record has no text, or a note that the program file has no version record.
std::string VersionText(const VerInfo& verInfo);

}  // namespace orv
