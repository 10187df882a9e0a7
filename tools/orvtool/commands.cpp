/*
 * Implements orv-tool's subcommands. Run matches the argument words and passes them to one handler
 * per command. Each handler reads its file under a size cap, parses it into the program's own
 * types, and then prints JSON or writes a file. Every failure goes through Fail as one line on the
 * error stream with status 1. A command line that matches nothing prints the usage and gives 2.
 */
#include "orvtool/commands.h"

// orv-tool's commands: dumping and building lists, dumping graph sets, and the information and
// text export of recordings.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "analysis/textexport.h"
#include "base/atomicfile.h"
#include "base/lebytes.h"
#include "lists/graphset.h"
#include "lists/paramlist.h"
#include "measure/datalogfile.h"
#include "orvtool/jsonio.h"
#include "orvtool/tables.h"

namespace orv::tool {

namespace {

// The exit statuses Run returns: 1 for a file that cannot be read, parsed or written, and 2 for a
// command line no branch matches.
constexpr int kBadFile = 1;
constexpr int kBadUsage = 2;
// Larger than any file the program writes; JSON sources and graph sets are far smaller.
constexpr std::size_t kMaxInputBytes = 64u << 20;

// Always returns kBadFile, so a handler can report and return in one statement.
int Fail(std::ostream& err, const std::string& file, const std::string& why) {
  err << "orv-tool: " << file << ": " << why << "\n";
  return kBadFile;
}

// Asks for one byte more than the cap. A file of exactly kMaxInputBytes passes, while a larger one
// comes back longer than the cap and is refused. `bytes` changes only on success.
bool ReadAll(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why) {
  auto read = ReadFileHead(path, kMaxInputBytes + 1);
  if (!read) {
    why = "cannot be read";
    return false;
  }
  if (read->size() > kMaxInputBytes) {
    why = "is too large";
    return false;
  }
  bytes = std::move(*read);
  return true;
}

int ListDump(const std::string& file, std::ostream& out, std::ostream& err) {
  std::vector<std::uint8_t> bytes;
  std::string why;
  if (!ReadAll(file, bytes, why)) return Fail(err, file, why);
  ParamList list;
  // Any result but Loaded, whatever its cause, gives this same message.
  if (ParseLst(bytes, list, kListSlots) != LstRead::Loaded)
    return Fail(err, file, "This is not a file of data!");
  // The program takes the block version from the ECU; the file's own copy is shown here.
  LeReader header(bytes);
  // The 32-bit value at offset kLstHeadSize + 4 replaces what ParseLst left, cut to 16 bits. A
  // file too short for it keeps the parsed blockVersion.
  std::uint32_t version = 0;
  if (header.Seek(kLstHeadSize + 4) && header.ReadU32(version))
    list.blockVersion = static_cast<std::uint16_t>(version);
  out << ParamListToJson(list).dump(2) << "\n";
  return 0;
}

int ListBuild(const std::string& source, const std::string& target, std::ostream& err) {
  std::vector<std::uint8_t> bytes;
  std::string why;
  if (!ReadAll(source, bytes, why)) return Fail(err, source, why);
  // Non-throwing parse: bad JSON yields a discarded value instead of an exception.
  const Json j = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (j.is_discarded()) return Fail(err, source, "is not JSON");
  ParamList list;
  if (!ParamListFromJson(j, list, why)) return Fail(err, source, why);
  const std::vector<std::uint8_t> lst = EncodeLst(list);
  // Reached only once ParamListFromJson has accepted every field, so a refused source never
  // touches the target.
  if (!WriteFileAtomic(target, lst)) return Fail(err, target, "cannot be written");
  return 0;
}

int GrfDump(const std::string& file, std::ostream& out, std::ostream& err) {
  std::vector<std::uint8_t> bytes;
  std::string why;
  if (!ReadAll(file, bytes, why)) return Fail(err, file, why);
  TSetClass set;
  const GraphSetFileRead read = ReadGraphSetFile(bytes, set);
  // Results other than BadTitle and Short fall through to printing.
  if (read == GraphSetFileRead::BadTitle) return Fail(err, file, "This is not a file of data!");
  // The program takes what a short file has; for inspection a cut file is an error.
  if (read == GraphSetFileRead::Short) return Fail(err, file, "ends before its graph set does");
  out << GraphSetToJson(set).dump(2) << "\n";
  return 0;
}

int DatInfo(const std::string& file, std::ostream& out, std::ostream& err) {
  const DataLogHeaderResult read = ReadDataLogHeader(std::filesystem::path(file));
  // A file cut short: its header is shown with the whole samples, and the status says it is
  // not whole.
  if (read.cut) out << RecordedHeaderToJson(*read.cut).dump(2) << "\n";
  // A cut file has already printed its header here and still fails. A whole file goes on to print
  // its header below.
  if (!read) return Fail(err, file, RefusalOf(read));
  out << RecordedHeaderToJson(*read.header).dump(2) << "\n";
  return 0;
}

int DatExport(const std::string& file, const std::string& target, bool partial, std::ostream& out,
              std::ostream& err) {
  // --partial lets the export take the whole samples of a cut file; without it, a cut file is
  // refused.
  const CutFile cut = partial ? CutFile::Take : CutFile::Refuse;
  // An empty target selects the overload that names the output itself; both use '.' as the decimal
  // mark.
  const TextExportResult r = target.empty() ? ExportDataLogText(file, '.', cut)
                                            : ExportDataLogText(file, target, '.', cut);
  // The header is read again only after a failure without --partial. When it shows a cut file, its
  // refusal text replaces the export's own message.
  if (!r.ok && !partial) {
    // Say how much of a file cut short --partial would export.
    const DataLogHeaderResult read = ReadDataLogHeader(std::filesystem::path(file));
    if (read.cut) return Fail(err, file, RefusalOf(read));
  }
  if (!r.ok) return Fail(err, file, r.message.body);
  out << r.output.string() << "\n";
  return 0;
}

}  // namespace

std::string Usage() {
  return "usage:\n"
         "  orv-tool list dump FILE         print a parameter list as JSON\n"
         "  orv-tool list build JSON OUT    write a parameter list from JSON\n"
         "  orv-tool grf dump FILE          print a graph set file as JSON\n"
         "  orv-tool dat info FILE          print a data log file's header as JSON; of a file\n"
         "                                  cut short, with its whole samples, and fail\n"
         "  orv-tool dat export [--partial] FILE [OUT]\n"
         "                                  write the text export (default: FILE with its last\n"
         "                                  three characters replaced by \"txt\")\n"
         "                                  --partial (here and with --csv, stats and plot):\n"
         "                                  a file cut short gives its whole samples\n"
         "  orv-tool dat export FILE --csv [--from S --to S] [OUT]\n"
         "                                  the samples as CSV (names with units, one row a\n"
         "                                  sample, '.' decimals), to OUT or standard output\n"
         "  orv-tool dat stats FILE [--from S --to S]\n"
         "                                  min, max, mean and the times of min and max of\n"
         "                                  every channel as JSON\n"
         "  orv-tool dat plot FILE OUT.pdf|OUT.png [--grf SET.grf] [--from S --to S] [--width PX]\n"
         "                                  draw the recording's chart black on white: a PDF\n"
         "                                  page as printed (A4 landscape, default margins) or\n"
         "                                  a PNG picture PX wide (default 1600); with its own\n"
         "                                  graph set or SET.grf, over the whole recording or\n"
         "                                  from S to S seconds\n"
         "  orv-tool --help                 print this text\n"
         "  orv-tool --version              print the version\n";
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Matches only on the exact word count and the first two words, so any extra word falls through
  // to the usage text.
  auto is = [&](std::size_t n, const char* a, const char* b) {
    return args.size() == n && args[0] == a && args[1] == b;
  };
  if (IsTableCommand(args)) return RunTableCommand(args, out, err);
  if (is(3, "list", "dump")) return ListDump(args[2], out, err);
  if (is(4, "list", "build")) return ListBuild(args[2], args[3], err);
  if (is(3, "grf", "dump")) return GrfDump(args[2], out, err);
  if (is(3, "dat", "info")) return DatInfo(args[2], out, err);
  // Every --partial is dropped wherever it stands, and partial is set if any was present. For
  // example, dat export --partial a.dat leaves three words and exports a.dat to its default name.
  if (args.size() >= 3 && args[0] == "dat" && args[1] == "export") {
    std::vector<std::string> words;
    for (const std::string& w : args)
      if (w != "--partial") words.push_back(w);
    const bool partial = words.size() != args.size();
    if (words.size() == 3) return DatExport(words[2], "", partial, out, err);
    if (words.size() == 4) return DatExport(words[2], words[3], partial, out, err);
  }
  // Any other command line ends here, including dat export with too few or too many words.
  err << Usage();
  return kBadUsage;
}

}  // namespace orv::tool
