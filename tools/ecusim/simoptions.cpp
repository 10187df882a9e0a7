/*
 * Turns the argument list into SimOptions: each recognised option sets one field of the result,
 * flags directly and valued options through the next argument, checked by ParseNumber. Parsing
 * stops at the first bad or unknown argument and returns its error text; fields set by earlier
 * arguments stay set in `out`. SimUsage holds the matching help text.
 */
#include "simoptions.h"

#include <charconv>
#include <cstdint>

namespace orv::sim {

namespace {

// Whole text as an unsigned number in the given base, at most `max`.
bool ParseNumber(const std::string& text, int base, std::uint64_t max, std::uint64_t& out) {
  std::string_view s(text);
  // Only base 16 drops a leading 0x or 0X, and only when digits follow it: "0x3F" becomes "3F" and
  // gives 63, while a bare "0x" is kept, parses as 0 with 'x' left over, and is refused.
  if (base == 16 && s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
  if (s.empty()) return false;
  std::uint64_t v = 0;
  // from_chars takes no sign, space or trailing text, so "12a" or "-1" fail; a value above `max`
  // fails too, e.g. 70000 for a block version, and `out` is then left unchanged.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc() || end != s.data() + s.size() || v > max) return false;
  out = v;
  return true;
}

}  // namespace

std::string SimUsage() {
  return "Usage: ecu-sim [options]\n"
         "Simulated R5-CU engine control unit on a pseudo-terminal. Prints the terminal's\n"
         "device path on the first line of standard output and answers requests until\n"
         "interrupted (SIGINT, SIGTERM).\n"
         "\n"
         "  --link PATH         also make the symlink PATH to the device (removed at exit)\n"
         "  --instant           answer at once instead of at 38400 baud\n"
         "  --block-version N   block (software) version in the identification (default 520)\n"
         "  --no-vin            identification text not programmed (32 bytes 0xFF)\n"
         "  --drop              answer nothing, not even the echo\n"
         "  --drop-every N      answer nothing to every N-th request (N >= 2)\n"
         "  --echo-only         echo the request, answer nothing after it\n"
         "  --bad-checksum      corrupt the checksum byte of every reply\n"
         "  --error-byte HEX    answer every request with this error byte (e.g. 3F)\n"
         "  --freeze-time       the time counter stands still\n"
         "  --vanish-after N    answer N requests, then fall silent (the terminal stays)\n"
         "  --hang-up-after N   answer N requests, then close the terminal and exit\n"
         "  -v                  log every exchange in hexadecimal on standard error\n"
         "  --help              show this text\n";
}

std::string ParseSimOptions(const std::vector<std::string>& args, SimOptions& out) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Options that take a value read the next argument.
    const auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) return false;
      v = args[++i];
      return true;
    };
    std::string v;
    std::uint64_t n = 0;
    if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "-v" || a == "--verbose") {
      out.verbose = true;
    } else if (a == "--instant") {
      out.instant = true;
    } else if (a == "--no-vin") {
      out.ecu.vinProgrammed = false;
    } else if (a == "--drop") {
      out.faults.dropReplies = true;
    } else if (a == "--drop-every") {
      if (!value(v) || !ParseNumber(v, 10, UINT32_MAX, n) || n < 2)
        return "--drop-every needs a number of requests, at least 2";
      out.faults.dropEvery = static_cast<std::uint32_t>(n);
    } else if (a == "--echo-only") {
      out.faults.echoOnly = true;
    } else if (a == "--bad-checksum") {
      out.faults.badChecksum = true;
    } else if (a == "--freeze-time") {
      out.faults.freezeTime = true;
    } else if (a == "--link") {
      if (!value(v) || v.empty()) return "--link needs a path";
      out.link = v;
    } else if (a == "--block-version") {
      if (!value(v) || !ParseNumber(v, 10, 65535, n))
        return "--block-version needs a number from 0 to 65535";
      out.ecu.blockVersion = static_cast<std::uint16_t>(n);
    } else if (a == "--error-byte") {
      if (!value(v) || !ParseNumber(v, 16, 255, n))
        return "--error-byte needs a hexadecimal byte, e.g. 3F";
      out.faults.errorByte = static_cast<std::uint8_t>(n);
    } else if (a == "--vanish-after" || a == "--hang-up-after") {
      if (!value(v) || !ParseNumber(v, 10, UINT32_MAX, n) || n == 0)
        return a + " needs a number of requests, at least 1";
      // Both options share the one counter, so whichever comes last decides both the count and
      // whether the terminal hangs up.
      out.faults.vanishAfter = static_cast<std::uint32_t>(n);
      out.hangUpOnVanish = a == "--hang-up-after";
    } else {
      // Anything not matched, a stray value included, ends parsing here.
      return "unknown option: " + a;
    }
  }
  return {};
}

}  // namespace orv::sim
