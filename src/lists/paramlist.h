#pragma once
// Parameter lists: for one ECU software version, every parameter that can be sampled, the 128
// error descriptions, the user's channel choice with its graph settings and the texts of the
// torque-limitation status bits. Also the two scrambled encodings that the list and data log
// files share, and the one conversion from a raw sample to a shown value.
//
// List file layout (little-endian):
//   0   39  "Tramlix parameter listing. Dont change!" (no terminator)
//   39   4  list key, plain
//   43   4  block version, plain (ignored when reading)
//   47   4  P, parameter count, plain
//   P x parameter: Name(t) Address(i) Label(t) Kind(i) Signed(i) Shift(i) MetricUnit(t)
//                  AmericanUnit(t) Factor(i) Offset(i)
//   128 x error:   Text(t) Reason(t) Code(i)
//   15 x slot:     SlotParam(i) Select(i) Axis(i) Scale x 100(i) Displ(i) Color(i) LineStyle(i)
//   OneForAll 1 byte, LimitAddress 4, LimitCount 4, LimitCount x limitation text(t)
//   optional ListFormat 4 (signed; absent = 0)
//   when ListFormat >= 100: LimitAddress 4, LimitCount 4, LimitCount x text(t), replacing the
//   first limitation block.
// (t) = scrambled text, (i) = scrambled integer, both with the list key.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/lebytes.h"
#include "base/services.h"
#include "lists/graphset.h"

namespace orv {

struct AppFolders;

inline constexpr std::string_view kLstHead = "Tramlix parameter listing. Dont change!";
inline constexpr std::size_t kLstHeadSize = 39;
// Texts pass through a 256-byte buffer with their terminator.
inline constexpr std::size_t kMaxListText = 255;
inline constexpr std::size_t kListErrorCount = 128;
inline constexpr std::size_t kListSlots = 15;
inline constexpr std::size_t kMaxLimitTexts = 16;
inline constexpr std::size_t kMaxLimitText = 29;
// A written list's first limitation block always holds this many texts, so that a reader that
// stops there still sees a complete file.
inline constexpr std::size_t kFirstLimitBlockTexts = 10;
// From this ListFormat on, a second limitation block follows and replaces the first.
inline constexpr std::int32_t kListFormatSecondBlock = 100;
// Lists larger than this are not read (the largest real lists are a few tens of kilobytes).
inline constexpr std::size_t kMaxListFileBytes = 16u << 20;

// One parameter of a list. Texts are Windows-1252 bytes.
struct TDataClass {
  std::string Name;
  std::int32_t Address = 0;  // ECU identifier; its low 16 bits go into the channel setup
  std::string Label;
  std::int32_t Kind = 0;   // 0 one bit of the word, 1 the low byte, otherwise the whole word
  bool Signed = false;     // the word is two's complement
  std::int32_t Shift = 0;  // Kind 0: the bit number; otherwise the number of fraction bits
  std::string MetricUnit;
  std::string AmericanUnit;
  std::uint32_t Factor = 0;  // metric to American, in thousandths
  std::uint32_t Offset = 0;  // metric to American, added after the factor

  bool operator==(const TDataClass&) const = default;
};

// One error description; entry n describes bit n of the ECU's error bitmap.
struct TErrClass {
  std::string Text;
  std::string Reason;
  std::int32_t Code = 0;

  bool operator==(const TErrClass&) const = default;
};

// The loaded list. A successful load replaces it as a whole, except for what the file does not
// carry: the graph title, the remembered shipped-list path, and limitation text slots beyond
// the count the file gives (they keep what an earlier list put there).
struct ParamList {
  bool loaded = false;
  std::uint16_t blockVersion = 0;  // from the ECU; names the list files
  std::uint32_t key = 0;           // scrambles the list; its low 16 bits key new data logs
  std::vector<TDataClass> params;  // P records in file order
  std::array<TErrClass, kListErrorCount> errors{};
  std::array<std::int32_t, kListSlots> SlotParam{};  // parameter index per channel slot
  // The measurement's graph set: the list carries its per-slot fields and OneForAll.
  TSetClass graphSet;
  // Channel records: slot i holds a copy of params[SlotParam[i]] for i below the channel count.
  std::array<TDataClass, kListSlots> channels{};
  std::int32_t LimitAddress = 0;
  std::int32_t LimitCount = 0;                           // 0..16
  std::array<std::string, kMaxLimitTexts> LimitTexts{};  // each at most 29 bytes
  std::int32_t ListFormat = 0;
  // The shipped list's full path, remembered by the lookup for the graph setup's default button.
  std::filesystem::path shippedListPath;

  bool operator==(const ParamList&) const = default;
};

// ---- The two scrambled encodings (list files and data log files) ----

// A 32-bit field holding value XOR key.
void WriteScrambledInt(LeWriter& w, std::uint32_t value, std::uint32_t key);
bool ReadScrambledInt(LeReader& r, std::uint32_t key, std::uint32_t& out);

// SendStr: a 32-bit plain length L = characters + 1, the characters XOR (key AND 0xFF), one
// plain zero byte. The text is cut at its first zero byte and to kMaxListText characters.
void SendStr(LeWriter& w, std::string_view text, std::uint32_t key);
// GetStr: reads one scrambled text. Fails (reader and `out` untouched) when L is 0, when L - 1
// exceeds `maxChars`, or when the bytes end early. The text is the unscrambled first L - 1
// bytes up to the first zero among them.
bool GetStr(LeReader& r, std::string& out, std::uint32_t key, std::size_t maxChars = kMaxListText);

// ---- List files ----

enum class LstRead {
  Loaded,
  CannotOpen,   // the file could not be opened or read (only from a path)
  NotDataFile,  // wrong head text
  Corrupt,      // a count, length or index beyond the limits, or the file ends early
};

// Parses list bytes. On success `list` takes the new contents (its blockVersion and
// shippedListPath are kept) and MakeMassiv(list, channelCount) has run. On failure `list` is
// unchanged. Pure: shows nothing.
LstRead ParseLst(std::span<const std::uint8_t> bytes, ParamList& list, int channelCount);

// As ParseLst, and reports a rejected file with the warning "This is not a file of data!"
// (caption "Data read error."). Returns true when the list was loaded.
bool ReadLstFile(std::span<const std::uint8_t> bytes, ParamList& list, int channelCount,
                 MessageBoxes& boxes);
// Reads the file first; CannotOpen shows nothing (the caller decides about fallbacks).
LstRead ReadLstFile(const std::filesystem::path& path, ParamList& list, int channelCount,
                    MessageBoxes& boxes);

// The bytes SaveLst writes: the head with the list key and block version, P parameters, the 128
// errors, all 15 slots, OneForAll, LimitAddress, the count 10 and text slots 0..9; then, when
// ListFormat >= 100, ListFormat, LimitAddress, LimitCount and text slots 0..LimitCount-1.
// Texts longer than the limits are cut; a LimitCount outside 0..16 is clamped.
std::vector<std::uint8_t> EncodeLst(const ParamList& list);

// The user list's path for a block version: <user folder>/LST/Ver_<v>.dls.
std::filesystem::path UserListPath(const AppFolders& folders, std::uint16_t blockVersion);
// The shipped list's path: <program folder>/LST/Ver_<v>.lst.
std::filesystem::path ShippedListPath(const AppFolders& folders, std::uint16_t blockVersion);
// The fallback list: <program folder>/LST/Default.lst.
std::filesystem::path DefaultListPath(const AppFolders& folders);

// Writes the user list for list.blockVersion (temporary file, then renamed into place). On
// failure shows "Failed to create file: `<path>`" (caption "Data read error.", error style)
// and returns false; the old file, if any, is unchanged.
bool SaveLst(const ParamList& list, const AppFolders& folders, MessageBoxes& boxes);

// Rebuilds the channel records: slot i (i below channelCount, at most 15) becomes a copy of
// params[SlotParam[i]]. A slot naming no parameter gets an empty record.
void MakeMassiv(ParamList& list, int channelCount);

// ---- Value conversion ----

inline constexpr int kUnitsMetric = 0;
inline constexpr int kUnitsAmerican = 1;

// The shown value of a raw 16-bit sample: sign (Signed: above 32768 means negative), then by
// Kind (0: bit Shift as 0 or 1; 1: low byte / 2^Shift; else word / 2^Shift), then for American
// units x Factor/1000 + Offset.
double ConvertValue(const TDataClass& p, std::uint16_t raw, int units);
// MetricUnit, or AmericanUnit for American units.
const std::string& UnitText(const TDataClass& p, int units);

}  // namespace orv
