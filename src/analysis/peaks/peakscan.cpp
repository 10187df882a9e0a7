// Building the peaks summary: one pass over the file's samples, in pieces read and folded
// sixteen records at a time by as many threads as there are processors (up to four).

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "analysis/peaks/peakdetail.h"
#include "analysis/peaks/peaksummary.h"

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

// Pieces of whole blocks, handed out one at a time to the threads that read and fold them.
struct PieceScan {
  const PeakSource& source;
  PeakSummary& summary;
  SampleFile& file;
  std::int64_t recordsPerPiece = 0;
  std::uint64_t recordBytes = 0;
  std::uint64_t totalBytes = 0;
  std::atomic<std::int64_t> nextPiece{0};
  std::atomic<std::uint64_t> doneBytes{0};
  std::atomic<bool> stop{false};  // a read failed or the caller asked to stop
};

// Folds the `records` records in `words`, starting at record `first` (a block boundary), into the
// summary's blocks.
void FoldPiece(const PeakSource& source, PeakSummary& s, LaneFold& fold, const std::uint16_t* words,
               std::int64_t first, std::int64_t records) {
  const int n = source.channelCount;
  const auto nn = static_cast<std::size_t>(n);
  const int blockSamples = s.blockSamples;
  for (std::int64_t r = 0; r < records; r += blockSamples) {
    const std::int64_t inBlock = std::min<std::int64_t>(blockSamples, records - r);
    const std::uint16_t* w = words + static_cast<std::size_t>(r) * nn;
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
}

// One thread's share: takes pieces until none is left, reads each into its own buffer and folds
// it while it is still in the processor's cache. Pieces hold whole blocks, so no two threads
// write the same entries of the summary. Only the calling thread reports `progress`.
void ScanPieces(PieceScan& scan, const PeakProgress& progress) {
  const PeakSource& source = scan.source;
  const std::uint64_t recordBytes = scan.recordBytes;
  LaneFold fold(source);
  std::vector<std::uint16_t> words(static_cast<std::size_t>(scan.recordsPerPiece) *
                                   static_cast<std::size_t>(source.channelCount));
  while (!scan.stop.load(std::memory_order_relaxed)) {
    const std::int64_t first = scan.nextPiece.fetch_add(1) * scan.recordsPerPiece;
    if (first >= source.sampleCount) return;
    const std::int64_t records = std::min(scan.recordsPerPiece, source.sampleCount - first);
    const std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(words.data()),
                                        static_cast<std::size_t>(records) * recordBytes);
    if (!scan.file.ReadAt(
            source.firstSampleOffset + static_cast<std::uint64_t>(first) * recordBytes, bytes)) {
      scan.stop = true;
      return;
    }
    WordsFromFile(std::span(words.data(), bytes.size() / 2));
    FoldPiece(source, scan.summary, fold, words.data(), first, records);
    const std::uint64_t done = scan.doneBytes.fetch_add(bytes.size()) + bytes.size();
    if (progress && !progress(done, scan.totalBytes)) {
      scan.stop = true;
      return;
    }
  }
}

// Threads reading the file side by side: copying the bytes out of the file is what takes the
// time, and it goes faster on more than one processor.
int ScanThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, 4u));
}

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

  // Whole blocks per piece, about 256 kB: small enough to be folded while the bytes are still
  // in the processor's cache.
  const std::uint64_t recordBytes = 2u * nn;
  const std::uint64_t blockBytes = recordBytes * static_cast<std::uint64_t>(blockSamples);
  const std::int64_t blocksPerPiece =
      std::max<std::int64_t>(1, static_cast<std::int64_t>((256u << 10) / blockBytes));
  PieceScan scan{.source = source,
                 .summary = s,
                 .file = file,
                 .recordsPerPiece = blocksPerPiece * blockSamples,
                 .recordBytes = recordBytes,
                 .totalBytes = static_cast<std::uint64_t>(source.sampleCount) * recordBytes};
  const std::int64_t pieces = peakdetail::CeilDiv(source.sampleCount, scan.recordsPerPiece);
  // An exception in any thread stops them all and is thrown again here once they are joined;
  // one that left a helper thread would end the program.
  std::mutex failedMutex;
  std::exception_ptr failed;
  const auto scanOrStop = [&](const PeakProgress& report) noexcept {
    try {
      ScanPieces(scan, report);
    } catch (...) {
      scan.stop = true;
      std::lock_guard lock(failedMutex);
      if (!failed) failed = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> helpers;
    const int threads = static_cast<int>(std::min<std::int64_t>(ScanThreads(), pieces));
    try {
      helpers.reserve(static_cast<std::size_t>(std::max(threads - 1, 0)));
      for (int t = 1; t < threads; ++t)
        helpers.emplace_back([&scanOrStop] { scanOrStop(PeakProgress{}); });
    } catch (...) {
      // Fewer helpers than asked for: this thread reads what they leave.
    }
    scanOrStop(progress);
  }  // the helpers are joined here
  if (failed) std::rethrow_exception(failed);
  // A stop asked for after the last piece still counts: another thread may have taken every
  // piece before this one asked.
  if (scan.stop || (progress && !progress(scan.doneBytes, scan.totalBytes))) return std::nullopt;
  s.MakeGroups();
  return s;
}

}  // namespace orv
