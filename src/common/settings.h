#pragma once
// The user's settings and their file, `store`: twenty fields, little-endian, no header.
// The record is read once at start and written when the program ends.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/services.h"

namespace orv {

// Milliseconds between samples, indexed by Settings::sampleRateIndex.
inline constexpr std::array<int, 11> kSampleRatesMs = {15,  20,  30,   50,   100,  200,
                                                       300, 500, 1000, 5000, 10000};
// Logging limit in minutes (0 = no limit), indexed by Settings::logLimitIndex.
inline constexpr std::array<int, 9> kLogLimitsMin = {0, 1, 2, 5, 10, 15, 20, 30, 60};

inline constexpr int kMinInputTimeoutMs = 10;
inline constexpr int kMaxInputTimeoutMs = 300;
inline constexpr int kMaxChannels = 15;
// The longest last file name the store holds (L, its length with the terminating zero, <= 256).
inline constexpr std::size_t kMaxLastFileName = 255;

struct Settings {
  std::int32_t sampleRateIndex = 0;  // 0..10
  std::int32_t logLimitIndex = 0;    // 0..8
  std::int32_t portSelection = 0;    // 0 server, 1 autodetect, 2..13 COM1..COM12
  std::int32_t channelCount = 0;     // 1..15
  std::int32_t marginLeftMm = 0;
  std::int32_t marginTopMm = 0;
  std::uint8_t graphMode = 0;  // 0 extended, 1 on screen width
  std::int32_t measureWindowLeft = 0;
  std::int32_t measureWindowTop = 0;
  std::int32_t liveViewLeft = 0;
  std::int32_t liveViewTop = 0;
  std::int32_t liveViewWidth = 0;
  std::int32_t liveViewHeight = 0;
  bool liveViewGraphOn = false;
  std::string lastFileName;  // Windows-1252 bytes
  bool gridToggle = false;
  bool colorToggle = false;
  std::int32_t units = 0;           // 0 metric, 1 American
  std::int32_t inputTimeoutMs = 0;  // 10..300, steps of 10
  std::int32_t fileNaming = 0;      // 0 remember last name, 1 name from date and time

  bool operator==(const Settings&) const = default;
};

// The defaults of a first start. The grid and colour toggles are false.
Settings DefaultSettings();

int SampleRateMs(const Settings& s);
// Whether the live view's stored position is one the user chose, not the first start's.
bool LiveViewPlacedByUser(const Settings& s);
int LogLimitMinutes(const Settings& s);

// The store bytes of a record: 68 + L bytes. A name longer than 255 bytes is cut to 255.
std::vector<std::uint8_t> EncodeStore(const Settings& s);

// Reads store bytes into `s` in file order. A field cut short by the end of the bytes takes the
// bytes present as its low-order bytes; fields behind the end keep the values `s` had. A name
// length outside 1..256 cannot be trusted: the name becomes the default and every field behind
// it keeps its value.
void DecodeStore(std::span<const std::uint8_t> bytes, Settings& s);

// Replaces each value that lies outside its field's range by that field's default, so that no
// later use reads outside the sample-rate or logging-time tables. Window positions are free.
void RepairSettings(Settings& s);

// Reads the store file into `s`. When the file cannot be opened, sets the defaults (keeping the
// two toggles) and writes them back at once. Out-of-range values are repaired either way.
// Returns true when the file was read.
bool ReadStoreFile(const std::filesystem::path& storePath, Settings& s, MessageBoxes& boxes);

// Writes the store file (to a temporary name, then renamed into place). On failure shows
// "Fails to write to file `store`." and returns false; `s` is unchanged either way.
bool SaveStoreFile(const std::filesystem::path& storePath, const Settings& s, MessageBoxes& boxes);

}  // namespace orv
