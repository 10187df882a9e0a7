#include "analysis/peaks/peakcache.h"

// The peaks cache: the cache file's name, layout and checks, writing it atomically, keeping the
// folder small, and loading a recording's peaks from it or building them when it has none.

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <system_error>

#include "analysis/samplereader.h"
#include "base/atomicfile.h"
#include "base/lebytes.h"
#include "measure/datalogfile.h"

namespace orv {

namespace {

constexpr std::string_view kMagic = "ORVPEAK1";
constexpr std::size_t kMaxPath = 4096;
constexpr std::string_view kExtension = ".pks";
// The largest cache file: the keys of the largest summary and the fields around them.
constexpr std::size_t kMaxCacheBytes = 2 * kPeakMaxKeyBytes + 64 * 1024;

std::uint64_t Fnv1a64(std::span<const std::uint8_t> bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (std::uint8_t b : bytes) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

namespace {

// FNV-1a over little-endian 64-bit words, then the bytes left over, fed in pieces of any size.
class ChecksumStream {
 public:
  void Add(std::span<const std::uint8_t> bytes) {
    // Complete the word begun by the last piece first.
    while (pending_ > 0 && pending_ < 8 && !bytes.empty()) {
      tail_[pending_++] = bytes.front();
      bytes = bytes.subspan(1);
    }
    if (pending_ == 8) {
      Word(tail_.data());
      pending_ = 0;
    }
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8)
      Word(bytes.data() + i);
    for (; i < bytes.size(); ++i)
      tail_[pending_++] = bytes[i];
  }
  std::uint64_t Value() const { return h_ ^ Fnv1a64(std::span(tail_.data(), pending_)); }

 private:
  void Word(const std::uint8_t* at) {
    h_ ^= LoadLe64(at);
    h_ *= 1099511628211ull;
  }

  std::uint64_t h_ = 14695981039346656037ull;
  std::array<std::uint8_t, 8> tail_{};
  std::size_t pending_ = 0;
};

}  // namespace

std::uint64_t PeakCacheChecksum(std::span<const std::uint8_t> bytes) {
  ChecksumStream sum;
  sum.Add(bytes);
  return sum.Value();
}

namespace {

void U64(LeWriter& w, std::uint64_t v) {
  w.U32(static_cast<std::uint32_t>(v));
  w.U32(static_cast<std::uint32_t>(v >> 32));
}

bool ReadU64(LeReader& r, std::uint64_t& v) {
  std::uint32_t lo = 0;
  std::uint32_t hi = 0;
  if (!r.ReadU32(lo) || !r.ReadU32(hi)) return false;
  v = lo | (static_cast<std::uint64_t>(hi) << 32);
  return true;
}

// Keys handed on at a time while the cache file is written; between two pieces the writer may
// be stopped.
constexpr std::size_t kKeysPerPiece = std::size_t{1} << 16;

using PeakBytesSink = std::function<bool(std::span<const std::uint8_t>)>;

// The cache file's bytes in pieces, each given to `put` and folded into the checksum, which
// comes last. False as soon as `put` returns false.
bool EmitPeakCache(const PeakFileId& id, const PeakSummary& s, const PeakBytesSink& put) {
  ChecksumStream sum;
  const auto emit = [&](std::span<const std::uint8_t> bytes) {
    sum.Add(bytes);
    return put(bytes);
  };
  LeWriter w;
  w.Bytes(kMagic);
  w.U32(static_cast<std::uint32_t>(id.path.size()));
  w.Bytes(id.path);
  U64(w, id.size);
  U64(w, static_cast<std::uint64_t>(id.modifiedNs));
  U64(w, s.source.firstSampleOffset);
  w.U32(static_cast<std::uint32_t>(s.source.channelCount));
  w.U32(static_cast<std::uint32_t>(s.blockSamples));
  U64(w, static_cast<std::uint64_t>(s.source.sampleCount));
  for (int c = 0; c < s.source.channelCount; ++c) {
    w.U16(s.source.keys[static_cast<std::size_t>(c)].mask);
    w.U16(s.source.keys[static_cast<std::size_t>(c)].add);
  }
  if (!emit(w.Data())) return false;
  std::vector<std::uint8_t> piece;
  for (const std::vector<std::uint16_t>* keys : {&s.blockLow, &s.blockHigh}) {
    for (std::size_t at = 0; at < keys->size(); at += kKeysPerPiece) {
      const std::size_t n = std::min(kKeysPerPiece, keys->size() - at);
      piece.resize(n * 2);
      for (std::size_t i = 0; i < n; ++i) {
        StoreLe16(piece.data() + 2 * i, (*keys)[at + i]);
      }
      if (!emit(piece)) return false;
    }
  }
  LeWriter tail;
  U64(tail, sum.Value());
  return put(tail.Data());
}

// `count` little-endian keys at the reader's position of `bytes`.
bool ReadKeys(std::span<const std::uint8_t> bytes, LeReader& r, std::size_t count,
              std::vector<std::uint16_t>& keys) {
  if (r.Remaining() / 2 < count) return false;
  keys.resize(count);
  if (count == 0) return true;
  const std::uint8_t* at = bytes.data() + r.Position();
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(keys.data(), at, count * 2);
  } else {
    for (std::size_t i = 0; i < count; ++i)
      keys[i] = LoadLe16(at + 2 * i);
  }
  return r.Skip(count * 2);
}

}  // namespace

std::optional<PeakFileId> PeakFileIdOf(const std::filesystem::path& file) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  if (ec) return std::nullopt;
  struct stat st {};
  if (::stat(absolute.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0)
    return std::nullopt;
  PeakFileId id;
  id.path = absolute.lexically_normal().string();
  id.size = static_cast<std::uint64_t>(st.st_size);
  id.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  return id;
}

std::filesystem::path PeakCacheFolder(const std::filesystem::path& userDir) {
  return userDir / "Peaks";
}

std::filesystem::path PeakCacheFile(const std::filesystem::path& folder, const std::string& path) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(path.data()),
                                            path.size());
  char name[17];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(Fnv1a64(bytes)));
  return folder / (std::string(name) + std::string(kExtension));
}

std::vector<std::uint8_t> EncodePeakCache(const PeakFileId& id, const PeakSummary& s) {
  std::vector<std::uint8_t> out;
  EmitPeakCache(id, s, [&](std::span<const std::uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
    return true;
  });
  return out;
}

bool WritePeakCache(const std::filesystem::path& cacheFolder, const PeakFileId& id,
                    const PeakSummary& summary, const std::function<bool()>& keepGoing) {
  if (keepGoing && !keepGoing()) return false;
  std::error_code ec;
  std::filesystem::create_directories(cacheFolder, ec);
  // A cache lost to a crash is only built again, so it is not forced to the disk; the rename
  // still keeps a half-written file from ever being read.
  AtomicFileWriter out(PeakCacheFile(cacheFolder, id.path));
  out.SkipSync();
  const bool written = EmitPeakCache(id, summary, [&](std::span<const std::uint8_t> bytes) {
    return (!keepGoing || keepGoing()) && out.Write(bytes);
  });
  return written && out.Commit();
}

std::optional<PeakSummary> DecodePeakCache(std::span<const std::uint8_t> bytes,
                                           const PeakFileId& id) {
  if (bytes.size() < kMagic.size() + 8 || bytes.size() > kMaxCacheBytes) return std::nullopt;
  // The checksum first: a damaged file is not looked at any further.
  const std::span<const std::uint8_t> body = bytes.first(bytes.size() - 8);
  LeReader tail(bytes.last(8));
  std::uint64_t sum = 0;
  if (!ReadU64(tail, sum) || sum != PeakCacheChecksum(body)) return std::nullopt;

  LeReader r(body);
  std::string magic;
  if (!r.ReadBytes(kMagic.size(), magic) || magic != kMagic) return std::nullopt;
  std::uint32_t pathLength = 0;
  std::string path;
  if (!r.ReadU32(pathLength) || pathLength > kMaxPath || !r.ReadBytes(pathLength, path))
    return std::nullopt;
  std::uint64_t size = 0;
  std::uint64_t modified = 0;
  if (!ReadU64(r, size) || !ReadU64(r, modified)) return std::nullopt;
  if (path != id.path || size != id.size || static_cast<std::int64_t>(modified) != id.modifiedNs)
    return std::nullopt;

  PeakSummary s;
  std::uint32_t channels = 0;
  std::uint32_t block = 0;
  std::uint64_t samples = 0;
  if (!ReadU64(r, s.source.firstSampleOffset) || !r.ReadU32(channels) || !r.ReadU32(block) ||
      !ReadU64(r, samples))
    return std::nullopt;
  if (channels < 1 || channels > kRecordedChannels || block < 16 || block % 16 != 0 ||
      block > (1u << 24) || s.source.firstSampleOffset > size)
    return std::nullopt;
  // The samples must lie in the file the cache describes.
  if (samples > (size - s.source.firstSampleOffset) / (2u * channels)) return std::nullopt;
  s.source.channelCount = static_cast<int>(channels);
  s.source.sampleCount = static_cast<std::int64_t>(samples);
  s.blockSamples = static_cast<int>(block);
  for (std::uint32_t c = 0; c < channels; ++c) {
    PeakKey& k = s.source.keys[c];
    if (!r.ReadU16(k.mask) || !r.ReadU16(k.add)) return std::nullopt;
  }
  const std::uint64_t keys = static_cast<std::uint64_t>(s.Blocks()) * channels;
  if (keys * 4 != r.Remaining()) return std::nullopt;
  if (!ReadKeys(body, r, static_cast<std::size_t>(keys), s.blockLow) ||
      !ReadKeys(body, r, static_cast<std::size_t>(keys), s.blockHigh))
    return std::nullopt;
  s.MakeGroups();
  return s;
}

void PrunePeakCache(const std::filesystem::path& folder, std::size_t keep) {
  std::error_code ec;
  std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> files;
  // Stepped with the error code: a range-for's step throws when the folder cannot be read on.
  std::filesystem::directory_iterator it(folder, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::filesystem::directory_entry& entry = *it;
    std::error_code entryEc;
    if (entry.path().extension() != kExtension || !entry.is_regular_file(entryEc)) continue;
    const auto written = entry.last_write_time(entryEc);
    if (!entryEc) files.emplace_back(written, entry.path());
  }
  if (files.size() <= keep) return;
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t i = keep; i < files.size(); ++i)
    std::filesystem::remove(files[i].second, ec);
}

namespace {

// The file's identity and where its samples lie; false when it is not a readable data log.
bool OpenSource(const std::filesystem::path& file, PeakFileId& id, PeakSource& source,
                SampleFile& samples) {
  const std::optional<PeakFileId> now = PeakFileIdOf(file);
  if (!now) return false;
  id = *now;
  // A file cut short gets the peaks of its whole samples, which are all it shows.
  const std::optional<DataLogHeaderResult> disk =
      ReopenRecording(samples, id.path, ReopenSamples::WholeOnly);
  if (!disk || !*disk) return false;
  source = PeakSourceOf(*disk->header, samples.Size());
  return source.channelCount >= 1;
}

std::optional<PeakResult> FromCache(const std::filesystem::path& cacheFolder, const PeakFileId& id,
                                    const PeakSource& source) {
  const auto bytes = ReadFileHead(PeakCacheFile(cacheFolder, id.path), kMaxCacheBytes + 1);
  if (!bytes) return std::nullopt;
  std::optional<PeakSummary> cached = DecodePeakCache(*bytes, id);
  if (!cached || !(cached->source == source)) return std::nullopt;
  return PeakResult{id, std::move(*cached), PeakOrigin::Cache};
}

}  // namespace

std::optional<PeakResult> LoadCachedPeaks(const std::filesystem::path& file,
                                          const std::filesystem::path& cacheFolder) {
  PeakFileId id;
  PeakSource source;
  SampleFile samples;
  if (!OpenSource(file, id, source, samples)) return std::nullopt;
  return FromCache(cacheFolder, id, source);
}

std::optional<PeakResult> LoadOrBuildPeaks(const std::filesystem::path& file,
                                           const std::filesystem::path& cacheFolder,
                                           const PeakProgress& progress) {
  PeakFileId id;
  PeakSource source;
  SampleFile samples;
  if (!OpenSource(file, id, source, samples)) return std::nullopt;
  if (std::optional<PeakResult> cached = FromCache(cacheFolder, id, source)) return cached;

  std::optional<PeakSummary> built = BuildPeakSummary(
      samples, source, PeakBlockSamples(source.sampleCount, source.channelCount), progress);
  if (!built) return std::nullopt;
  // A stop asked for now is still obeyed before the cache is written, and while it is.
  const std::uint64_t total = static_cast<std::uint64_t>(source.sampleCount) * 2u *
                              static_cast<std::uint64_t>(source.channelCount);
  const auto keepGoing = [&] { return !progress || progress(total, total); };
  if (!keepGoing()) return std::nullopt;
  // A file that changed while it was read gets no cache entry: its summary may mix both.
  if (PeakFileIdOf(file) == id) {
    if (WritePeakCache(cacheFolder, id, *built, keepGoing))
      PrunePeakCache(cacheFolder, kPeakCacheKeep);
    else if (!keepGoing())
      return std::nullopt;
  }
  return PeakResult{id, std::move(*built), PeakOrigin::Built};
}

}  // namespace orv
