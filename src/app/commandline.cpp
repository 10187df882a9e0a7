/*
 * Reads the arguments in a single pass into a CommandLine and builds the usage and version texts
 * printed for it. PackageVersion shortens a file version to three numbers. VersionText uses it
 * when the version record has text, and otherwise falls back to the fixed block's numbers.
 */
#include "app/commandline.h"

// Parsing the program's command line and the usage and version texts it prints.

#include <cstdio>

#include "common/verinfo.h"

namespace orv {

CommandLine ParseCommandLine(std::span<const std::string> args) {
  CommandLine c;
  bool optionsEnded = false;
  for (const std::string& a : args) {
    // After "--", every argument is a file, even one starting with a dash. A lone "-" has size 1,
    // so it is also taken as a file.
    if (!optionsEnded && a == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (a == "--version" || a == "-v")) {
      // Version only replaces Run, so help wins in either order: "-v -h" and "-h -v" both give
      // Help.
      if (c.action == CommandLine::Action::Run) c.action = CommandLine::Action::Version;
    } else if (!optionsEnded && (a == "--help" || a == "-h")) {
      c.action = CommandLine::Action::Help;
    } else if (!optionsEnded && a.size() > 1 && a[0] == '-') {
      // The last field is true for "-platform" (second character not a dash) and false for
      // "--foo".
      return {CommandLine::Action::Wrong, {}, "unknown option " + a, a[1] != '-'};
    } else if (!c.file.empty()) {
      return {CommandLine::Action::Wrong, {}, "only one file can be opened", false};
    } else {
      c.file = a;
    }
  }
  return c;
}

std::string UsageText(std::string_view programName) {
  const std::string name(programName);
  return "Usage: " + name + " [FILE.dat]\n" +
         "Diagnostics and data logging for the R5-CU engine control unit.\n"
         "\n"
         "  FILE.dat    open this data log file in the chart after start\n"
         "  --version   print the version and end\n"
         "  --help      print this text and end\n";
}

std::string PackageVersion(std::string_view fileVersion) {
  // The text up to its third dot, or all of it when it has fewer numbers.
  std::size_t from = 0;
  for (int dots = 0; dots < 3; ++dots) {
    const std::size_t dot = fileVersion.find('.', from);
    if (dot == std::string_view::npos) return std::string(fileVersion);
    if (dots == 2) return std::string(fileVersion.substr(0, dot));
    from = dot + 1;
  }
  return std::string(fileVersion);
}

std::string VersionText(const VerInfo& verInfo) {
  if (!verInfo.FileVersion().empty()) return "VNA-ORV " + PackageVersion(verInfo.FileVersion());
  const FixedVersionBlock& f = verInfo.Fixed();
  // A zero signature is taken to mean that there is no fixed version record.
  if (f.signature == 0) return "VNA-ORV (the program file holds no version record)";
  char text[64];
  // Example: fileVersionMS 0x00020005 and fileVersionLS 0x00030000 give "VNA-ORV 2.5.3"; the low
  // half of LS is not shown.
  std::snprintf(text, sizeof text, "VNA-ORV %u.%u.%u", f.fileVersionMS >> 16,
                f.fileVersionMS & 0xFFFF, f.fileVersionLS >> 16);
  return text;
}

}  // namespace orv
