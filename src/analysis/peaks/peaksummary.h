#pragma once
// The peaks of a recording: for every block of samples the lowest and highest value of each
// channel, built in one pass over the file. With it the chart draws each pixel column as the
// band between the lowest and highest sample the column covers, so that a single-sample spike
// stays visible however long the recording is, while a redraw still reads only a few samples
// per column.
//
// Values are compared through a 16-bit key per channel that orders the words the way the
// channel's conversion orders their values (or exactly the other way round): the key range of a
// block then gives its value range in either unit system.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "analysis/samplereader.h"
#include "lists/paramlist.h"
#include "measure/recordedheader.h"

namespace orv {

// key = (word & mask) + add, modulo 65536.
struct PeakKey {
  std::uint16_t mask = 0xFFFF;
  std::uint16_t add = 0;

  bool operator==(const PeakKey&) const = default;
};

PeakKey PeakKeyOf(const TDataClass& channel);
// A word whose key is `key` (for a key that words of the channel can have).
std::uint16_t PeakKeyWord(PeakKey k, std::uint16_t key);

inline constexpr int kPeakGroupBlocks = 64;    // blocks a group sums up
inline constexpr int kPeakDefaultBlock = 256;  // samples a block, for recordings up to ...
inline constexpr std::uint64_t kPeakMaxKeyBytes = 32u << 20;  // ... this size of summary

// Where the samples lie and how each channel is keyed.
struct PeakSource {
  std::uint64_t firstSampleOffset = 0;
  int channelCount = 0;          // 1..kRecordedChannels
  std::int64_t sampleCount = 0;  // whole records present in the file
  std::array<PeakKey, kRecordedChannels> keys{};

  bool operator==(const PeakSource&) const = default;
};

// The source of a file with header `disk` (as read from the file) and `fileSize` bytes: the
// sample count is the header's, cut to the records the file really holds.
PeakSource PeakSourceOf(const RecordedHeader& disk, std::uint64_t fileSize);

// Samples a block for a recording of this many records: kPeakDefaultBlock, doubled until the
// summary fits kPeakMaxKeyBytes.
int PeakBlockSamples(std::int64_t sampleCount, int channelCount);

struct PeakSummary {
  PeakSource source;
  int blockSamples = kPeakDefaultBlock;  // a multiple of 16
  // Block b, channel c at [b * channelCount + c]; the last block may be short.
  std::vector<std::uint16_t> blockLow, blockHigh;
  // The same for groups of kPeakGroupBlocks blocks.
  std::vector<std::uint16_t> groupLow, groupHigh;

  std::int64_t Blocks() const;
  std::int64_t Groups() const;
  // Fills the groups from the blocks.
  void MakeGroups();
};

// Called now and then with the bytes read so far and the bytes to read; false stops the build.
using PeakProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Reads the source's samples once, front to back. Nothing when the file cannot be read, ends
// early, or `progress` stopped it. `blockSamples` must be a positive multiple of 16.
std::optional<PeakSummary> BuildPeakSummary(SampleFile& file, const PeakSource& source,
                                            int blockSamples, const PeakProgress& progress = {});

// The band of every column of a window: column j covers the window's samples after the last
// one of the previous column that has one, up to lastOfColumn[j] (see LastSampleOfColumns).
// Whole blocks come from the summary, the rest is read from the file. low and high get channel
// c, column j at [c * columns + j]; columns without samples get `noValue`. False when a sample
// lies beyond the file or the summary, or the summary does not belong to `where`; the outputs
// are then incomplete.
bool ColumnPeaks(SampleFile& file, const SampleLayout& where, const PeakSummary& summary,
                 std::span<const TDataClass> channels, int units,
                 std::span<const std::int64_t> lastOfColumn, float noValue, std::vector<float>& low,
                 std::vector<float>& high);

}  // namespace orv
