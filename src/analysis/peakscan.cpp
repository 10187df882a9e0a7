// Building the peaks summary: one pass over the file's samples, read a piece ahead on a second
// thread and folded sixteen records at a time.

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "analysis/peakdetail.h"
#include "analysis/peaksummary.h"

namespace orv {

using peakdetail::KeyOf;
using peakdetail::WordsFromFile;

namespace {

// Sixteen records at a time the words repeat their channel pattern, so the keys of a block can
// be folded lane by lane, which the compiler turns into vector instructions; the sixteen lanes
// of a channel are combined at the end of the block.
constexpr int kLaneRecords = 16;
constexpr int kMaxLanes = kLaneRecords * kRecordedChannels;

// The hot loop. Also compiled for processors with wider vectors, chosen by a plain test of the
// processor rather than by the loader, which also keeps the sanitizers' start-up intact.
[[gnu::always_inline]] inline void AddLanesBody(const std::uint16_t* __restrict words,
                                                std::int64_t chunks, int count,
                                                const std::uint16_t* __restrict mask,
                                                const std::uint16_t* __restrict add,
                                                std::uint16_t* __restrict low,
                                                std::uint16_t* __restrict high) {
  for (std::int64_t t = 0; t < chunks; ++t) {
    const std::uint16_t* w = words + t * count;
    for (int i = 0; i < count; ++i) {
      const auto k = static_cast<std::uint16_t>((w[i] & mask[i]) + add[i]);
      low[i] = k < low[i] ? k : low[i];
      high[i] = k > high[i] ? k : high[i];
    }
  }
}

void AddLanesPlain(const std::uint16_t* words, std::int64_t chunks, int count,
                   const std::uint16_t* mask, const std::uint16_t* add, std::uint16_t* low,
                   std::uint16_t* high) {
  AddLanesBody(words, chunks, count, mask, add, low, high);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define ORV_WIDE_LANES 1
[[gnu::target("avx2")]] void AddLanesWide(const std::uint16_t* words, std::int64_t chunks,
                                          int count, const std::uint16_t* mask,
                                          const std::uint16_t* add, std::uint16_t* low,
                                          std::uint16_t* high) {
  AddLanesBody(words, chunks, count, mask, add, low, high);
}
#endif

bool WideLanes() {
#ifdef ORV_WIDE_LANES
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

struct LaneFold {
  int lanes = 0;
  int n = 0;
  bool wide = WideLanes();
  std::array<std::uint16_t, kMaxLanes> mask{}, add{}, low{}, high{};

  explicit LaneFold(const PeakSource& s) : lanes(kLaneRecords * s.channelCount), n(s.channelCount) {
    for (int i = 0; i < lanes; ++i) {
      mask[static_cast<std::size_t>(i)] = s.keys[static_cast<std::size_t>(i % n)].mask;
      add[static_cast<std::size_t>(i)] = s.keys[static_cast<std::size_t>(i % n)].add;
    }
  }

  void Reset() {
    low.fill(0xFFFF);
    high.fill(0);
  }

  // `chunks` times sixteen records.
  void Add(const std::uint16_t* words, std::int64_t chunks) {
#ifdef ORV_WIDE_LANES
    if (wide) {
      AddLanesWide(words, chunks, lanes, mask.data(), add.data(), low.data(), high.data());
      return;
    }
#endif
    AddLanesPlain(words, chunks, lanes, mask.data(), add.data(), low.data(), high.data());
  }

  // Lane results folded into channel c's key range.
  void Fold(int c, std::uint16_t& lo, std::uint16_t& hi) const {
    for (int i = c; i < lanes; i += n) {
      lo = std::min(lo, low[static_cast<std::size_t>(i)]);
      hi = std::max(hi, high[static_cast<std::size_t>(i)]);
    }
  }
};

}  // namespace

namespace {

// Reads the samples in pieces on a thread of its own, a few pieces ahead of the summing, so
// that copying the bytes from the file and summing them run side by side.
class ReadAhead {
 public:
  struct Piece {
    std::vector<std::uint16_t> words;
    std::int64_t first = 0;    // record
    std::int64_t records = 0;  // 0: the end
    bool ok = true;
  };

  ReadAhead(SampleFile& file, std::uint64_t offset, std::int64_t records,
            std::int64_t recordsPerPiece, std::size_t channels)
      : file_(file),
        offset_(offset),
        records_(records),
        perPiece_(recordsPerPiece),
        channels_(channels) {
    for (std::size_t i = 0; i < kSlots; ++i) {
      slots_[i].words.resize(static_cast<std::size_t>(recordsPerPiece) * channels);
      free_.push_back(i);
    }
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
  }

  ~ReadAhead() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
  }

  // The next piece in file order; its `records` is 0 after the last one.
  const Piece& Next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !ready_.empty(); });
    current_ = ready_.front();
    ready_.pop_front();
    return slots_[current_];
  }

  // The piece from Next is summed: its slot may be read into again.
  void Done() {
    {
      std::lock_guard lock(mutex_);
      free_.push_back(current_);
    }
    changed_.notify_all();
  }

 private:
  static constexpr std::size_t kSlots = 3;

  void Run(const std::stop_token&) {
    const std::uint64_t recordBytes = 2u * channels_;
    for (std::int64_t first = 0;; first += perPiece_) {
      std::size_t slot = 0;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || !free_.empty(); });
        if (stopping_) return;
        slot = free_.front();
        free_.pop_front();
      }
      Piece& piece = slots_[slot];
      piece.first = first;
      piece.records = std::max<std::int64_t>(0, std::min(perPiece_, records_ - first));
      piece.ok = true;
      if (piece.records > 0) {
        const std::span<std::uint8_t> bytes(
            reinterpret_cast<std::uint8_t*>(piece.words.data()),
            static_cast<std::size_t>(piece.records) * static_cast<std::size_t>(recordBytes));
        piece.ok = file_.ReadAt(offset_ + static_cast<std::uint64_t>(first) * recordBytes, bytes);
        WordsFromFile(std::span(piece.words.data(), bytes.size() / 2));
      }
      {
        std::lock_guard lock(mutex_);
        ready_.push_back(slot);
      }
      changed_.notify_all();
      if (piece.records == 0 || !piece.ok) return;
    }
  }

  SampleFile& file_;
  const std::uint64_t offset_;
  const std::int64_t records_;
  const std::int64_t perPiece_;
  const std::size_t channels_;
  std::array<Piece, kSlots> slots_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::size_t> free_;
  std::deque<std::size_t> ready_;
  std::size_t current_ = 0;
  bool stopping_ = false;
  std::jthread thread_;  // last: joined first
};

}  // namespace

std::optional<PeakSummary> BuildPeakSummary(SampleFile& file, const PeakSource& source,
                                            int blockSamples, const PeakProgress& progress) {
  const int n = source.channelCount;
  if (n < 1 || n > kRecordedChannels || blockSamples <= 0 || blockSamples % kLaneRecords != 0 ||
      source.sampleCount < 0)
    return std::nullopt;
  PeakSummary s;
  s.source = source;
  s.blockSamples = blockSamples;
  const std::int64_t blocks = s.Blocks();
  const auto nn = static_cast<std::size_t>(n);
  s.blockLow.assign(static_cast<std::size_t>(blocks) * nn, 0xFFFF);
  s.blockHigh.assign(static_cast<std::size_t>(blocks) * nn, 0);

  // Whole blocks per piece, about 256 kB: small enough to be summed while the bytes are still
  // in the processor's cache.
  const std::uint64_t recordBytes = 2u * nn;
  const std::uint64_t blockBytes = recordBytes * static_cast<std::uint64_t>(blockSamples);
  const std::int64_t blocksPerRead =
      std::max<std::int64_t>(1, static_cast<std::int64_t>((256u << 10) / blockBytes));
  const std::int64_t recordsPerRead = blocksPerRead * blockSamples;
  const std::uint64_t total = static_cast<std::uint64_t>(source.sampleCount) * recordBytes;

  LaneFold fold(source);
  ReadAhead reader(file, source.firstSampleOffset, source.sampleCount, recordsPerRead, nn);
  for (;;) {
    const ReadAhead::Piece& piece = reader.Next();
    if (!piece.ok) return std::nullopt;
    if (piece.records == 0) break;
    const std::int64_t first = piece.first;
    const std::int64_t records = piece.records;
    for (std::int64_t r = 0; r < records; r += blockSamples) {
      const std::int64_t inBlock = std::min<std::int64_t>(blockSamples, records - r);
      const std::uint16_t* w = piece.words.data() + static_cast<std::size_t>(r) * nn;
      fold.Reset();
      const std::int64_t chunks = inBlock / kLaneRecords;
      fold.Add(w, chunks);
      const std::size_t at = static_cast<std::size_t>((first + r) / blockSamples) * nn;
      for (int c = 0; c < n; ++c) {
        std::uint16_t lo = 0xFFFF;
        std::uint16_t hi = 0;
        fold.Fold(c, lo, hi);
        // The records of a short last block behind its whole lanes.
        const PeakKey key = source.keys[static_cast<std::size_t>(c)];
        for (std::int64_t i = chunks * kLaneRecords; i < inBlock; ++i) {
          const std::uint16_t k = KeyOf(key, w[static_cast<std::size_t>(i) * nn + c]);
          lo = std::min(lo, k);
          hi = std::max(hi, k);
        }
        s.blockLow[at + static_cast<std::size_t>(c)] = lo;
        s.blockHigh[at + static_cast<std::size_t>(c)] = hi;
      }
    }
    reader.Done();
    const std::uint64_t done = static_cast<std::uint64_t>(first + records) * recordBytes;
    if (progress && !progress(done, total)) return std::nullopt;
  }
  s.MakeGroups();
  return s;
}

}  // namespace orv
