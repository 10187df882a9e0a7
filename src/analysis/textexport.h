#pragma once
// The text export: a data log file written out as a plain text file next to it. Sixteen header
// lines (date, interval, identification, engine hours, identification text, error codes, engine
// mode, load profile, channel names), then one tab-separated line per sample with the time and
// the metric value of every channel. Windows-1252 bytes, LF line ends, every field but the last
// of a header line followed by a tab. The samples are streamed: one line is held at a time.

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/services.h"
#include "measure/datalogfile.h"
#include "measure/recordedheader.h"

namespace orv {

// The text file's path: the data file's path with its last three characters replaced by
// "txt" (a.dat gives a.txt, run.dat.sav gives run.dat.txt).
std::filesystem::path TextExportPath(const std::filesystem::path& dataFile);

// Header lines 1 to 16, each ending in LF.
std::string TextExportHeader(const RecordedHeader& header, char decimalSeparator = '.');

// Appends `value` as the picture "###0" followed by `decimals` (0..9) required decimals would
// show it ("###0.00" for 2), byte for byte as FormatPicture does, without its cost.
void AppendFixedDecimals(std::string& out, double value, int decimals, char decimalSeparator);

struct TextExportResult {
  bool ok = false;
  std::filesystem::path output;  // the text file (also when it could not be created)
  UserMessage message;           // what to tell the user: done, refused or failed
};

// Reads the header of `dataFile` again and writes the text file (temporary name, renamed into
// place). Refuses a file that is not a readable data log with "This is not a file of data!";
// a text file that cannot be written gives "Failed to create file: `<path>`" (caption
// "Error."); success gives "`<path>`Created successfully." (caption "Saving"). A file cut short
// is exported with its whole samples with CutFile::Take, and refused otherwise.
TextExportResult ExportDataLogText(const std::filesystem::path& dataFile,
                                   char decimalSeparator = '.', CutFile cut = CutFile::Refuse);
// The same into a text file of another name.
TextExportResult ExportDataLogText(const std::filesystem::path& dataFile,
                                   const std::filesystem::path& output, char decimalSeparator,
                                   CutFile cut = CutFile::Refuse);

// FileTxtMakeMenuClick without the window: exports and shows the result's message.
bool FileTxtMake(const std::filesystem::path& dataFile, MessageBoxes& boxes,
                 char decimalSeparator = '.');

}  // namespace orv
