/*
 * Parses the command lines of dat export --csv and dat stats into a TableArgs and reads the data
 * log header. With --partial, a file cut short is cut back to its whole samples. Over the span
 * picked by --from and --to, export streams the samples as CSV and stats prints each channel's
 * figures as JSON. Exit codes are 0 when done, 1 for a bad file and 2 for a wrong command line.
 */
#include "orvtool/tables.h"

// orv-tool dat export --csv and dat stats: their command lines and output.

#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string_view>

#include "analysis/tableexport.h"
#include "base/atomicfile.h"
#include "measure/datalogfile.h"
#include "orvtool/jsonio.h"

namespace orv::tool {

namespace {

constexpr int kBadFile = 1;
constexpr int kBadUsage = 2;

struct TableArgs {
  bool csv = false;
  std::string file;
  std::string out;  // CSV: empty for standard output
  std::optional<double> from;
  std::optional<double> to;
  bool partial = false;  // a file cut short gives its whole samples
};

// Unlike plot's Number, negative values are refused too.
std::optional<double> Seconds(const std::string& text) {
  double v = 0.0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || ptr != end || !std::isfinite(v) || v < 0.0) return std::nullopt;
  return v;
}

// The caller must make sure args[1] exists; IsTableCommand does so. Any second word other than
// "export" is taken as stats.
std::optional<TableArgs> Parse(const std::vector<std::string>& args, std::ostream& err) {
  TableArgs a;
  a.csv = args[1] == "export";
  bool sawCsv = false;
  std::vector<std::string> plain;
  for (std::size_t i = 2; i < args.size(); ++i) {
    const std::string& w = args[i];
    if (w == "--csv") {
      // --csv is required for export and not allowed for stats.
      sawCsv = true;
    } else if (w == "--partial") {
      a.partial = true;
    } else if (w == "--from" || w == "--to") {
      // A missing value and a bad value get the same message.
      const std::optional<double> v = i + 1 < args.size() ? Seconds(args[i + 1]) : std::nullopt;
      if (!v) {
        err << "orv-tool: " << w << " takes seconds, not negative\n";
        return std::nullopt;
      }
      (w == "--from" ? a.from : a.to) = v;
      ++i;
    } else {
      plain.push_back(w);
    }
  }
  // export takes FILE and an optional OUT; stats takes FILE only.
  const std::size_t maxPlain = a.csv ? 2 : 1;
  if ((a.csv && !sawCsv) || (!a.csv && sawCsv) || plain.empty() || plain.size() > maxPlain) {
    err << "orv-tool: usage: dat export FILE --csv [--partial] [--from S --to S] [OUT] | dat "
           "stats FILE [--partial] [--from S --to S]\n";
    return std::nullopt;
  }
  // Unlike dat plot, equal --from and --to are allowed here.
  if (a.from && a.to && *a.to < *a.from) {
    err << "orv-tool: --to must not be earlier than --from\n";
    return std::nullopt;
  }
  a.file = plain[0];
  if (plain.size() == 2) a.out = plain[1];
  return a;
}

int Fail(std::ostream& err, const std::string& file, const std::string& why) {
  err << "orv-tool: " << file << ": " << why << "\n";
  return kBadFile;
}

// Standard output, or a file written under a temporary name and renamed into place.
int ExportCsv(const TableArgs& a, const RecordedHeader& h, std::ostream& out, std::ostream& err) {
  const SampleSpan span = SamplesBetween(h, a.from, a.to);
  if (a.out.empty()) {
    // Each line's result is the state of the stream after writing it.
    const bool ok = WriteSamplesCsv(a.file, h, span, [&out](std::string_view line) {
      out.write(line.data(), static_cast<std::streamsize>(line.size()));
      return static_cast<bool>(out);
    });
    // On standard output a reading failure and a writing failure cannot be told apart, so one
    // message covers both.
    if (!ok) return Fail(err, a.file, "cannot be read or written");
    // A failed flush returns 1 without a message.
    return out.flush() ? 0 : kBadFile;
  }
  AtomicFileWriter file(a.out);
  const bool ok =
      WriteSamplesCsv(a.file, h, span, [&file](std::string_view line) { return file.Write(line); });
  // While the writer is still fine, the failure came from reading, so the recording is blamed;
  // otherwise the output is blamed.
  if (!ok && file.Ok()) return Fail(err, a.file, "cannot be read");
  if (!ok || !file.Commit()) return Fail(err, a.out, "cannot be written");
  return 0;
}

int Stats(const TableArgs& a, const RecordedHeader& h, std::ostream& out, std::ostream& err) {
  const SampleSpan span = SamplesBetween(h, a.from, a.to);
  const auto stats = ComputeChannelStats(a.file, h, span);
  if (!stats) return Fail(err, a.file, "cannot be read");
  // ordered_json keeps the keys in the order they are set: file, samples, from, to, channels.
  Json j;
  j["file"] = a.file;
  j["samples"] = span.Count();
  // span.end is one past the last sample. An empty span gives null times.
  j["from"] = span.Count() > 0 ? Json(h.SampleTime(span.first)) : Json(nullptr);
  j["to"] = span.Count() > 0 ? Json(h.SampleTime(span.end - 1)) : Json(nullptr);
  Json channels = Json::array();
  for (const ChannelStats& s : *stats) {
    Json c;
    c["name"] = s.name;
    c["unit"] = s.unit;
    if (span.Count() > 0) {
      c["min"] = s.min;
      c["max"] = s.max;
      c["mean"] = s.mean;
      c["time_of_min"] = s.timeOfMin;
      c["time_of_max"] = s.timeOfMax;
    } else {
      // Empty spans keep the same keys, set to null.
      for (const char* k : {"min", "max", "mean", "time_of_min", "time_of_max"})
        c[k] = nullptr;
    }
    channels.push_back(c);
  }
  j["channels"] = channels;
  out << j.dump(2) << "\n";
  return 0;
}

}  // namespace

std::string RefusalOf(const DataLogHeaderResult& read) {
  // A file cut short reads, for example, "cut short: 120 of 500 samples are whole (--partial reads
  // them)".
  if (!read.cut) return read.refusal.body;
  return "cut short: " + std::to_string(read.cut->SampleCount) + " of " +
         std::to_string(read.cut->PromisedSamples) + " samples are whole (--partial reads them)";
}

bool IsTableCommand(const std::vector<std::string>& args) {
  // At least three words are needed: dat, the command and FILE.
  if (args.size() < 3 || args[0] != "dat") return false;
  if (args[1] == "stats") return true;
  if (args[1] != "export") return false;
  // export without --csv is left to the plain text export.
  for (const std::string& w : args)
    if (w == "--csv") return true;
  return false;
}

int RunTableCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const std::optional<TableArgs> a = Parse(args, err);
  if (!a) return kBadUsage;
  DataLogHeaderResult read = ReadDataLogHeader(std::filesystem::path(a->file));
  // This runs before the check, so with --partial a file cut short passes.
  if (a->partial) read = WithWholeSamples(std::move(read));
  if (!read) return Fail(err, a->file, RefusalOf(read));
  return a->csv ? ExportCsv(*a, *read.header, out, err) : Stats(*a, *read.header, out, err);
}

}  // namespace orv::tool
