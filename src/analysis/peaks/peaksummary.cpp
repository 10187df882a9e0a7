/*
 * Reads the extremes of each chart column out of a summary built elsewhere, then turns them back
 * into channel values. A word becomes a 16-bit key that sorts the way its value does. The summary
 * stores the lowest and highest key of every block and, once MakeGroups has run over the filled
 * blocks, of every group of 64 blocks. ColumnPeaks splits each column into whole blocks, taking
 * whole groups where they line up, and the part-block edges that it reads raw from the file. Edges
 * that lie close together are read in one go. The key extremes then become words again, and
 * ConvertValue turns those words into values.
 */
#include "analysis/peaks/peaksummary.h"

// The peaks summary's keys and blocks, and the band of each chart column read from it, with the
// samples at a column's edges read from the file (the pass that builds it is in peakscan.cpp).

#include <algorithm>

#include "analysis/peaks/peakdetail.h"

namespace orv {

using peakdetail::CeilDiv;
using peakdetail::KeyOf;
using peakdetail::WordsFromFile;

// ---- Keys ----

PeakKey PeakKeyOf(const TDataClass& channel) {
  // A signed word counts as negative above 32768 only, so 32769 is the lowest value and 32768
  // the highest: adding 32767 puts them at both ends of the key range.
  constexpr std::uint16_t kSignedAdd = 32767;
  if (channel.Kind == 0) {
    // Shift is taken modulo 32; below 16 the key keeps that single bit, so Shift 3 gives mask 8
    // and keys 0 or 8.
    const unsigned bit = static_cast<unsigned>(channel.Shift) & 31u;
    if (bit < 16) return {static_cast<std::uint16_t>(1u << bit), 0};
    // Bits above the word are set exactly for the negative words, or never.
    return channel.Signed ? PeakKey{0xFFFF, kSignedAdd} : PeakKey{0, 0};
  }
  // Kind 1 keys only the low byte, so keys run 0..255.
  if (channel.Kind == 1) return {0x00FF, 0};
  // An unsigned word is its own key.
  return channel.Signed ? PeakKey{0xFFFF, kSignedAdd} : PeakKey{0xFFFF, 0};
}

// Undoes only the add. The masked bits of a possible key are already clear, so the word has that
// key: for mask 8, key 8 gives word 8; for signed keys, key 0 gives 32769.
std::uint16_t PeakKeyWord(PeakKey k, std::uint16_t key) {
  return static_cast<std::uint16_t>(key - k.add);
}

// ---- The summary ----

PeakSource PeakSourceOf(const RecordedHeader& disk, std::uint64_t fileSize) {
  PeakSource s;
  s.firstSampleOffset = disk.FirstSampleOffset;
  // A zero count returns with sampleCount 0, which gives a summary with no blocks.
  s.channelCount = std::clamp(disk.ChannelCount, 0, kRecordedChannels);
  if (s.channelCount == 0) return s;
  const std::uint64_t recordBytes = 2u * static_cast<std::uint64_t>(s.channelCount);
  // Example: offset 100, file 1100 bytes, 2 channels: 1000 bytes hold 250 records. A header count
  // of 300 is cut to 250, and a negative count gives 0.
  const std::uint64_t bytes =
      fileSize > disk.FirstSampleOffset ? fileSize - disk.FirstSampleOffset : 0;
  s.sampleCount = std::clamp<std::int64_t>(static_cast<std::int64_t>(bytes / recordBytes), 0,
                                           std::max<std::int64_t>(disk.SampleCount, 0));
  for (int c = 0; c < s.channelCount; ++c)
    s.keys[static_cast<std::size_t>(c)] = PeakKeyOf(disk.Channels[static_cast<std::size_t>(c)]);
  return s;
}

// Every block costs 4 bytes per channel, a low and a high key. With one channel the limit is
// 8,388,608 blocks: 4,000,000,000 samples at 256 per block give 15,625,000 blocks, so the block
// doubles to 512 and 7,812,500 blocks fit. The result is always 256 times a power of two, a
// multiple of 16.
int PeakBlockSamples(std::int64_t sampleCount, int channelCount) {
  const auto n = static_cast<std::uint64_t>(std::clamp(channelCount, 1, kRecordedChannels));
  std::int64_t block = kPeakDefaultBlock;
  // Past 2^24 samples a block the doubling stops, even if the summary is still larger than the
  // limit.
  while (block < (1 << 24)) {
    const auto blocks =
        static_cast<std::uint64_t>(CeilDiv(std::max<std::int64_t>(sampleCount, 0), block));
    if (blocks * n * 4 <= kPeakMaxKeyBytes) break;
    block *= 2;
  }
  return static_cast<int>(block);
}

// Rounded up, so 1000 samples at 256 make 4 blocks, the last of 232.
std::int64_t PeakSummary::Blocks() const {
  if (blockSamples <= 0 || source.sampleCount <= 0) return 0;
  return CeilDiv(source.sampleCount, blockSamples);
}

std::int64_t PeakSummary::Groups() const {
  return CeilDiv(Blocks(), kPeakGroupBlocks);
}

// Expects blockLow and blockHigh to hold Blocks() times channelCount entries. The last group may
// cover fewer than 64 blocks.
void PeakSummary::MakeGroups() {
  const auto n = static_cast<std::size_t>(source.channelCount);
  const std::int64_t blocks = Blocks();
  const std::int64_t groups = Groups();
  groupLow.assign(static_cast<std::size_t>(groups) * n, 0xFFFF);
  groupHigh.assign(static_cast<std::size_t>(groups) * n, 0);
  for (std::int64_t b = 0; b < blocks; ++b) {
    const std::size_t g = static_cast<std::size_t>(b / kPeakGroupBlocks) * n;
    const std::size_t at = static_cast<std::size_t>(b) * n;
    for (std::size_t c = 0; c < n; ++c) {
      groupLow[g + c] = std::min(groupLow[g + c], blockLow[at + c]);
      groupHigh[g + c] = std::max(groupHigh[g + c], blockHigh[at + c]);
    }
  }
}

// ---- Column bands ----

namespace {

// Raw ranges at most this many bytes apart are read as one piece. A joined piece stops growing at
// kMaxPieceBytes, though a single range alone may be larger.
constexpr std::int64_t kJoinGapBytes = 8192;
constexpr std::int64_t kMaxPieceBytes = 1 << 20;

// Records [from, to) of the file that column `column` covers but no whole block does.
struct RawRange {
  std::int64_t from = 0;
  std::int64_t to = 0;
  std::size_t column = 0;
};

// Running extremes per column and channel. They start at 0xFFFF and 0, so a column that nothing
// was added to keeps low above high.
class ColumnKeys {
 public:
  ColumnKeys(std::size_t columns, int n)
      : n_(static_cast<std::size_t>(n)), low_(columns * n_, 0xFFFF), high_(columns * n_, 0) {}

  // Folds entry `unit` of a block table or a group table into the column.
  void AddRange(std::size_t column, const std::vector<std::uint16_t>& lows,
                const std::vector<std::uint16_t>& highs, std::int64_t unit) {
    const std::size_t at = static_cast<std::size_t>(unit) * n_;
    for (std::size_t c = 0; c < n_; ++c) {
      std::uint16_t& lo = low_[column * n_ + c];
      std::uint16_t& hi = high_[column * n_ + c];
      lo = std::min(lo, lows[at + c]);
      hi = std::max(hi, highs[at + c]);
    }
  }
  void AddKey(std::size_t column, std::size_t c, std::uint16_t key) {
    std::uint16_t& lo = low_[column * n_ + c];
    std::uint16_t& hi = high_[column * n_ + c];
    lo = std::min(lo, key);
    hi = std::max(hi, key);
  }
  std::uint16_t Low(std::size_t column, std::size_t c) const { return low_[column * n_ + c]; }
  std::uint16_t High(std::size_t column, std::size_t c) const { return high_[column * n_ + c]; }

 private:
  std::size_t n_;
  std::vector<std::uint16_t> low_, high_;
};

// Blocks [b0, b1) into the column: whole groups where they fit, blocks at both ends.
void AddBlocks(const PeakSummary& s, ColumnKeys& keys, std::size_t column, std::int64_t b0,
               std::int64_t b1) {
  const std::int64_t blocks = s.Blocks();
  // g0 is the first group that starts at or after b0, and g1 ends the groups that finish by b1.
  // When b1 is the last block, the short final group counts too. Example: b0=10, b1=200 gives
  // blocks 10..63, groups 1 and 2, then blocks 192..199.
  std::int64_t g0 = CeilDiv(b0, kPeakGroupBlocks);
  std::int64_t g1 = b1 == blocks ? s.Groups() : b1 / kPeakGroupBlocks;
  // No whole group fits, so every block is added one by one.
  if (g0 >= g1) {
    for (std::int64_t b = b0; b < b1; ++b)
      keys.AddRange(column, s.blockLow, s.blockHigh, b);
    return;
  }
  for (std::int64_t b = b0; b < g0 * kPeakGroupBlocks; ++b)
    keys.AddRange(column, s.blockLow, s.blockHigh, b);
  for (std::int64_t g = g0; g < g1; ++g)
    keys.AddRange(column, s.groupLow, s.groupHigh, g);
  for (std::int64_t b = g1 * kPeakGroupBlocks; b < b1; ++b)
    keys.AddRange(column, s.blockLow, s.blockHigh, b);
}

// Also rejects a summary whose keys no longer match the channels' current settings, and one whose
// tables have the wrong sizes for its block count.
bool SummaryFits(const PeakSummary& s, const SampleLayout& where,
                 std::span<const TDataClass> channels) {
  const int n = where.channelCount;
  if (n < 1 || n > kRecordedChannels || s.source.channelCount != n ||
      channels.size() < static_cast<std::size_t>(n) ||
      s.source.firstSampleOffset != where.firstSampleOffset || s.blockSamples <= 0)
    return false;
  const auto nn = static_cast<std::size_t>(n);
  const auto blocks = static_cast<std::size_t>(s.Blocks());
  const auto groups = static_cast<std::size_t>(s.Groups());
  if (s.blockLow.size() != blocks * nn || s.blockHigh.size() != blocks * nn ||
      s.groupLow.size() != groups * nn || s.groupHigh.size() != groups * nn)
    return false;
  for (std::size_t c = 0; c < nn; ++c)
    if (!(s.source.keys[c] == PeakKeyOf(channels[c]))) return false;
  return true;
}

// Reads the raw ranges, nearby ones in one piece, and folds their keys into their columns.
bool AddRawRanges(SampleFile& file, const PeakSummary& s, std::span<const RawRange> ranges,
                  ColumnKeys& keys) {
  const auto nn = static_cast<std::size_t>(s.source.channelCount);
  const std::int64_t recordBytes = 2 * static_cast<std::int64_t>(nn);
  std::vector<std::uint16_t> piece;
  std::size_t i = 0;
  while (i < ranges.size()) {
    const std::int64_t start = ranges[i].from;
    std::int64_t end = ranges[i].to;
    std::size_t next = i + 1;
    // Ranges arrive in record order because the columns run forward. Example with 4-byte records:
    // [0,100) and [1000,1100) lie 3600 bytes apart, so they are joined and 1100 records are read.
    while (next < ranges.size() && (ranges[next].from - end) * recordBytes <= kJoinGapBytes &&
           (ranges[next].to - start) * recordBytes <= kMaxPieceBytes) {
      end = std::max(end, ranges[next].to);
      ++next;
    }
    // The piece includes the records between joined ranges; those are read but not folded.
    piece.resize(static_cast<std::size_t>(end - start) * nn);
    const std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(piece.data()),
                                        piece.size() * 2);
    if (!file.ReadAt(s.source.firstSampleOffset + static_cast<std::uint64_t>(start * recordBytes),
                     bytes))
      return false;
    WordsFromFile(piece);
    for (std::size_t r = i; r < next; ++r) {
      for (std::int64_t rec = ranges[r].from; rec < ranges[r].to; ++rec) {
        const std::size_t at = static_cast<std::size_t>(rec - start) * nn;
        for (std::size_t c = 0; c < nn; ++c)
          keys.AddKey(ranges[r].column, c, KeyOf(s.source.keys[c], piece[at + c]));
      }
    }
    i = next;
  }
  return true;
}

}  // namespace

bool ColumnPeaks(SampleFile& file, const SampleLayout& where, const PeakSummary& summary,
                 std::span<const TDataClass> channels, int units,
                 std::span<const std::int64_t> lastOfColumn, float noValue, std::vector<float>& low,
                 std::vector<float>& high) {
  const std::size_t columns = lastOfColumn.size();
  const auto nn = static_cast<std::size_t>(std::clamp(where.channelCount, 0, kRecordedChannels));
  // Filled with noValue first, so an early false leaves noValue where nothing was written.
  low.assign(nn * columns, noValue);
  high.assign(nn * columns, noValue);
  if (!SummaryFits(summary, where, channels)) return false;

  const std::int64_t bs = summary.blockSamples;
  const std::int64_t blocks = summary.Blocks();
  const std::int64_t summarised = summary.source.sampleCount;
  ColumnKeys keys(columns, where.channelCount);
  std::vector<RawRange> raw;
  std::vector<bool> covered(columns, false);
  std::int64_t previous = -1;  // the window's last sample of the columns so far
  for (std::size_t j = 0; j < columns; ++j) {
    const std::int64_t last = lastOfColumn[j];
    // A column without a sample keeps noValue and leaves `previous` alone, so the next column
    // starts after the last column that has one.
    if (last < 0) continue;
    if (last <= previous) return false;  // columns run forward in time
    const std::int64_t a = where.firstSample + previous + 1;
    const std::int64_t b = where.firstSample + last + 1;  // exclusive
    previous = last;
    if (a < 0 || b > where.availableSamples || b > summarised) return false;
    covered[j] = true;
    // Example with bs=256, a=100, b=1000: raw [100,256), blocks 1..2 covering [256,768), raw
    // [768,1000). When b is the summary's end, the short last block counts as whole.
    const std::int64_t b0 = CeilDiv(a, bs);
    const std::int64_t b1 = b == summarised ? blocks : b / bs;
    if (b0 < b1) {
      if (a < b0 * bs) raw.push_back({a, b0 * bs, j});
      AddBlocks(summary, keys, j, b0, b1);
      if (b1 * bs < b) raw.push_back({b1 * bs, b, j});
    } else {
      // The column covers no whole block, so all of it is read from the file.
      raw.push_back({a, b, j});
    }
  }
  // Run after every column has its ranges, so edges of neighbouring columns can share one read.
  if (!AddRawRanges(file, summary, raw, keys)) return false;

  for (std::size_t j = 0; j < columns; ++j) {
    if (!covered[j]) continue;
    for (std::size_t c = 0; c < nn; ++c) {
      const PeakKey key = summary.source.keys[c];
      // Both extremes become words and then values. The conversion may reverse the key order, so
      // the smaller value goes to low.
      const auto v1 =
          static_cast<float>(ConvertValue(channels[c], PeakKeyWord(key, keys.Low(j, c)), units));
      const auto v2 =
          static_cast<float>(ConvertValue(channels[c], PeakKeyWord(key, keys.High(j, c)), units));
      low[c * columns + j] = std::min(v1, v2);
      high[c * columns + j] = std::max(v1, v2);
    }
  }
  return true;
}

}  // namespace orv
