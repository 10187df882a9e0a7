#pragma once
// Data log files (".dat"): one recording with the ECU's identity and state at the moment of
// saving, the description of every channel, the graph settings and the raw samples. Five
// versions are read; only the newest, 1.4, is written.
//
// Layout (little-endian; S samples, N channels, E error codes, K the file key; "V" the versions
// holding a field):
//   magic 20 bytes                       all   see kDataLogMagics
//   S int32                              all
//   K uint16                             all
//   duration uint32, ms                  1.2+
//   interval index uint16                1.0, 1.1  (into kSampleRatesMs)
//   N uint16, 1..15                      all
//   identification words 4 x int32       all
//   zero position byte                   1.3+
//   engine-hours words 5 x uint16        1.3+
//   VIN, scrambled text                  1.3+
//   E int32, 0..128, E scrambled texts   all
//   engine mode byte                     1.4
//   load profile 100 bytes               1.4
//   N channel records                    all   Name Label (t), Kind Signed Shift (i),
//                                              MetricUnit (t); from 1.1 AmericanUnit (t),
//                                              Factor Offset (i)
//   day byte, month byte, year uint16    all
//   graph set block                      all
//   left margin, top margin int32        all
//   S records of N uint16 words          all
// (t) scrambled text, (i) scrambled integer, both keyed with K.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/atomicfile.h"
#include "base/clock.h"
#include "base/lebytes.h"
#include "base/services.h"
#include "lists/graphset.h"
#include "lists/paramlist.h"
#include "measure/recordedheader.h"

namespace orv {

inline constexpr std::size_t kDataLogMagicSize = 20;
struct DataLogMagic {
  std::string_view text;
  int version;  // 10..14 for 1.0..1.4
};
inline constexpr std::array<DataLogMagic, 5> kDataLogMagics = {{
    {"HalvoDadidu_ORV_V1.4", 14},
    {"TarkonForHalvoDeV1.3", 13},
    {"TarkonForHalvoDeV1.2", 12},
    {"TarkonForHalvoDeV1.1", 11},
    {"TarkonForHalvoDesign", 10},
}};
inline constexpr int kDataLogWrittenVersion = 14;

// The magic that opens a file of `version`; empty when no version has that number.
constexpr std::string_view DataLogMagicOf(int version) {
  for (const auto& m : kDataLogMagics)
    if (m.version == version) return m.text;
  return {};
}
static_assert(DataLogMagicOf(kDataLogWrittenVersion).size() == kDataLogMagicSize,
              "the written version must have a magic of the full size");

// The largest header a readable file can have: every text at 255 characters, 128 error codes,
// 15 channels and the longest graph title. A reader never needs more of the file than this to
// reach the first sample.
inline constexpr std::size_t kMaxScrambledText = 4 + kMaxListText;
inline constexpr std::size_t kMaxDataLogHeaderBytes =
    kDataLogMagicSize + 4 + 2 + 4 + 2 + 4 * 4 + 1 + 5 * 2 + kMaxScrambledText + 4 +
    kMaxRecordedErrorCodes * kMaxScrambledText + 1 + kLoadProfileBytes +
    kRecordedChannels * (4 * kMaxScrambledText + 5 * 4) + 1 + 1 + 2 + kGraphSetFixedBytes +
    (kMaxGraphTitle + 1) + 4 + 4;

// A message box to show: body, caption (both UTF-8) and style.
struct UserMessage {
  std::string body;
  std::string caption;
  MsgStyle style = MsgStyle::Warning;

  void ShowOn(MessageBoxes& boxes) const { boxes.Show(body, caption, style); }
  bool operator==(const UserMessage&) const = default;
};

// The refusal of every file that is not a readable data log: "This is not a file of data!",
// caption "Data read error.", warning.
UserMessage NotDataFileMessage();

// The header of a data log file, or the refusal.
struct DataLogHeaderResult {
  std::optional<RecordedHeader> header;  // set when the file was accepted
  UserMessage refusal;                   // when it was not
  // A file whose header is whole but whose samples end early (a copy interrupted, a disk
  // filled) is refused like any other, and its header is kept here with SampleCount and
  // Duration cut down to the whole samples (at least one), for a reader that takes them.
  std::optional<RecordedHeader> cut;

  explicit operator bool() const { return header.has_value(); }
};

// The result with a file cut short accepted: its whole samples become the recording.
DataLogHeaderResult WithWholeSamples(DataLogHeaderResult result);

// The question whether to open the whole samples of a file cut short.
std::string CutFileQuestion(const RecordedHeader& cut);

// Reads the header from the first bytes of a file whose whole size is `fileSize` (`head` may
// be the whole file, or just its first kMaxDataLogHeaderBytes bytes). Every count and length
// is checked: N 1..15, E 0..128, texts and the title at most 255 characters, the interval
// index at most 10, S not negative, and the S samples must fit in the file. FileName stays
// empty; FirstSampleOffset is where sample record 0 starts.
DataLogHeaderResult ReadDataLogHeader(std::span<const std::uint8_t> head, std::uint64_t fileSize);
// The whole file in memory.
inline DataLogHeaderResult ReadDataLogHeader(std::span<const std::uint8_t> file) {
  return ReadDataLogHeader(file, file.size());
}
// Reads only the head of the file from disk; FileName becomes `path`. A file that cannot be
// opened or read is refused with the same message as a file of the wrong kind.
DataLogHeaderResult ReadDataLogHeader(const std::filesystem::path& path);

// What a reader does with a file cut short: refuse it like a file of the wrong kind, ask the
// user whether to take its whole samples (CutFileQuestion; No refuses without a further word),
// or take them.
enum class CutFile { Refuse, Ask, Take };

// ReadParFile: reads the header of the file at `path` into `header`. On refusal shows the
// message and returns false with `header` untouched.
bool ReadParFile(const std::filesystem::path& path, RecordedHeader& header, MessageBoxes& boxes,
                 CutFile cut = CutFile::Refuse);

// ---- Writing (version 1.4) ----

// What the ECU told about itself as the file was saved. A field whose request failed, or was
// not made, keeps the value it has here: zeros, an empty text, no error flagged, the engine mode
// kEngineModeUnknown.
struct EcuSnapshot {
  std::array<std::int32_t, 4> identWords{};    // block version, two version numbers, app id
  std::array<std::uint8_t, 10> engineHours{};  // four hour counters and the rack zero word
  std::string vin;                             // the identification text as shown
  // Bit (n mod 8) of byte (n div 8) flags error n.
  std::array<std::uint8_t, kMaxRecordedErrorCodes / 8> errorBitmap{};
  std::uint8_t engineMode = kEngineModeUnknown;
  std::array<std::uint8_t, kLoadProfileBytes> loadProfile{};  // blocks 0..4, 20 bytes each
};

// What the header writer takes from the measurement besides the ECU's answers.
struct DataLogInfoSource {
  std::uint32_t listKey = 0;             // the loaded list's key; its low 16 bits become K
  double elapsedSeconds = 0.0;           // recording length
  int channelCount = 1;                  // N, clamped to 1..15
  std::span<const TDataClass> channels;  // the measurement's channel records (missing: empty)
  std::span<const TErrClass> errors;     // the list's error table, entry n = error bit n
  const TSetClass* graphSet = nullptr;   // the measurement's graph set (null: an empty set)
  LocalDateTime date;                    // the saving date
  std::int32_t marginLeftMm = 0;
  std::int32_t marginTopMm = 0;
};

// WriteInfo: appends everything from K to the print margins. The error codes are those of the
// flagged errors that the source's error table describes, in increasing error number.
void WriteInfo(const EcuSnapshot& ecu, const DataLogInfoSource& source, LeWriter& out);

// Writes a complete version 1.4 file: magic, S, WriteInfo, then the samples, to a temporary
// name beside `target` that is renamed into place. `samples` holds the records (N words each,
// in time order); a trailing part record is dropped and S is the number of whole records.
// On failure shows "Failed to create file: `<target>`" (caption "Data record error.", error)
// and leaves an existing file at `target` unchanged.
bool WriteDataLogFile(const std::filesystem::path& target, const EcuSnapshot& ecu,
                      const DataLogInfoSource& source, std::span<const std::uint8_t> samples,
                      MessageBoxes& boxes);
// The same with the samples taken from the recording's temporary file, copied in pieces:
// at most `sampleCount` records, fewer when the temporary file holds fewer.
bool WriteDataLogFile(const std::filesystem::path& target, const EcuSnapshot& ecu,
                      const DataLogInfoSource& source, const std::filesystem::path& recording,
                      std::int64_t sampleCount, MessageBoxes& boxes);

// "Failed to create file: `<path>`" with the given caption, error style.
UserMessage CreateFileFailedMessage(const std::filesystem::path& path, std::string_view caption);

}  // namespace orv
