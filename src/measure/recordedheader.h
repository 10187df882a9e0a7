#pragma once
// The recorded data set: the main window's in-memory form of one opened data log file. This is
// its header part, filled from the file's header; the samples stay in the file, and the
// offset of the first sample record tells every reader where they begin.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "lists/graphset.h"
#include "lists/paramlist.h"

namespace orv {

inline constexpr int kRecordedChannels = 15;
inline constexpr int kMaxRecordedErrorCodes = 128;
inline constexpr std::size_t kLoadProfileBytes = 100;  // five rows of 20 bytes
// The engine mode of a file that did not ask the ECU (and of files older than version 1.4).
inline constexpr std::uint8_t kEngineModeUnknown = 255;

struct RecordedHeader {
  std::filesystem::path FileName;  // full path of the opened file
  int FormatVersion = 0;           // 10, 11, 12, 13 or 14 for versions 1.0 to 1.4
  std::int32_t SampleCount = 0;    // S; of a file cut short, the whole samples it still holds
  // The samples the file's header promises: SampleCount, or more when the file was cut short
  // (then only SampleCount are read and the file is never written).
  std::int32_t PromisedSamples = 0;
  double Duration = 0.0;  // recording length, seconds
  double Interval = 0.0;  // seconds between samples; 0 for a file without samples
  int ChannelCount = 0;   // N, 1..15
  std::array<std::int32_t, 4> IdentWords{};      // block version, two version numbers, app ID
  std::uint8_t ZeroPos = 0;                      // version 1.3+
  std::array<std::uint16_t, 5> HoursWords{};     // total, idle, part, high (1/16 h), rack zero x 16
  std::int32_t HoursRest = 0;                    // HoursWords 0 minus words 1, 2 and 3
  std::string Vin;                               // version 1.3+, Windows-1252 bytes
  std::vector<std::string> ErrorCodes;           // at most 128 decimal codes
  std::uint8_t EngineMode = kEngineModeUnknown;  // version 1.4
  std::array<std::uint8_t, kLoadProfileBytes> LoadProfile{};  // version 1.4
  std::array<TDataClass, kRecordedChannels> Channels{};       // the N records in file order
  int RecordDay = 0;
  int RecordMonth = 0;
  int RecordYear = 0;
  TSetClass GraphSet;
  std::int32_t MarginLeftMm = 0;  // the print margins stored with the file
  std::int32_t MarginTopMm = 0;
  std::uint16_t FileKey = 0;            // K, the key of the file's scrambled fields
  std::uint64_t FirstSampleOffset = 0;  // byte offset of sample record 0

  // Bytes of one sample record: N words.
  std::uint64_t SampleRecordBytes() const { return static_cast<std::uint64_t>(ChannelCount) * 2; }
  // Byte offset of sample record j.
  std::uint64_t SampleOffset(std::uint64_t j) const {
    return FirstSampleOffset + j * SampleRecordBytes();
  }
  bool CutShort() const { return PromisedSamples > SampleCount; }
  // Time of sample j from the start of the recording, seconds.
  double SampleTime(std::uint64_t j) const { return static_cast<double>(j) * Interval; }

  bool operator==(const RecordedHeader&) const = default;
};

// The hours not covered by idle, part and high load: word 0 minus words 1, 2 and 3
// (negative when the ECU's counters disagree).
std::int32_t HoursRestOf(const std::array<std::uint16_t, 5>& hoursWords);

}  // namespace orv
