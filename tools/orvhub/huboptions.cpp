/*
 * Turns orv-hub's arguments into HubOptions in one pass, and builds the usage text that names the
 * default block and the socket folder for the current user. ParseHubOptions returns an error text
 * for the first bad argument and an empty string on success. A repeated option overwrites its
 * earlier value.
 */
#include "orvhub/huboptions.h"

// Parsing orv-hub's command line, and its usage text.

#include <unistd.h>

#include <cctype>
#include <charconv>

#include "link/sharedblock.h"

namespace orv::hub {

namespace {

// The whole string must be digits: an empty string, a sign or a trailing character fails. The
// range is inclusive, so with 10..300 "300" passes and "301" fails.
bool ParseUnsigned(const std::string& s, unsigned long min, unsigned long max, unsigned long& n) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  return ec == std::errc() && end == s.data() + s.size() && n >= min && n <= max;
}

// COM1..COM16, in any case, name a port as the program's port list does.
int ComNumber(const std::string& device) {
  // Anything shorter than "COM" plus one digit is not a COM name; 0 means a plain device path.
  if (device.size() < 4) return 0;
  // The first three characters are compared without regard to case, so "com3" gives 3.
  for (int i = 0; i < 3; ++i) {
    if (std::toupper(static_cast<unsigned char>(device[static_cast<std::size_t>(i)])) != "COM"[i])
      return 0;
  }
  unsigned long n = 0;
  // The rest must be a whole number from 1 to 16: "COM17" and "COM1a" give 0.
  return ParseUnsigned(device.substr(3), 1, 16, n) ? static_cast<int>(n) : 0;
}

}  // namespace

std::string HubUsage() {
  return std::string("Usage: orv-hub --device PATH|COMn [options]\n") +
         "       orv-hub --list-ports\n"
         "Communication server for VNA-ORV: owns the serial line to the ECU and exchanges the\n"
         "requests of the program (choose \"Network\" as its port) and of any other client.\n"
         "Prints one line when it is ready; ends on SIGINT or SIGTERM.\n"
         "\n"
         "  --device PATH|COMn   the ECU's serial line: a device file, or COMn as the program\n"
         "                       names it (the per-user ports/comN link, else /dev/ttyS<n-1>)\n"
         "  --list-ports         print COM1..COM12 with the device behind each (a USB adapter\n"
         "                       seen for the first time gets the lowest free number) and end\n"
         "  --input-timeout MS   the line's input time-out, 10 to 300 ms (default 10)\n"
         "  --block NAME         the shared block's name (default " +
         DefaultBlockName() +
         ")\n"
         "  -v                   log every exchange in hexadecimal on standard error\n"
         "  --help               show this text\n"
         "  --version            print the version and end\n"
         "\n"
         "The socket NodHub lies in $XDG_RUNTIME_DIR, else in /tmp/orv-" +
         std::to_string(::geteuid()) + " (made for the user alone).\n";
}

std::string ParseHubOptions(const std::vector<std::string>& args, HubOptions& out) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the option's value and moves `i` past it, so the loop does not
    // read the value as an option. It fails when the option is the last argument.
    const auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) return false;
      v = args[++i];
      return true;
    };
    std::string v;
    unsigned long n = 0;
    if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "--version") {
      out.version = true;
    } else if (a == "--list-ports") {
      out.listPorts = true;
    } else if (a == "-v" || a == "--verbose") {
      out.verbose = true;
    } else if (a == "--device") {
      if (!value(v) || v.empty()) return "--device needs a device path or COMn";
      out.device = v;
      // `device` keeps the text as given; `comPort` is 0 unless it reads as COM1..COM16.
      out.comPort = ComNumber(v);
    } else if (a == "--input-timeout") {
      if (!value(v) || !ParseUnsigned(v, 10, 300, n))
        return "--input-timeout needs a number of milliseconds from 10 to 300";
      out.inputTimeoutMs = static_cast<std::uint32_t>(n);
    } else if (a == "--block") {
      // A POSIX shared memory name: one leading slash, no other.
      if (!value(v) || v.size() < 2 || v[0] != '/' || v.find('/', 1) != std::string::npos ||
          v.size() > 200)
        return "--block needs a name like /TX_SharedBlock";
      out.blockName = v;
    } else {
      return "unknown option: " + a;
    }
  }
  // Help, version and the port list run without a line; every other run must name one.
  if (!out.help && !out.version && !out.listPorts && out.device.empty())
    return "--device is required";
  return {};
}

}  // namespace orv::hub
