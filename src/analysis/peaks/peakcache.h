#pragma once
// The peaks of a recording kept between program runs: one file per recording in the per-user
// folder, named after the recording's path and valid while the recording keeps its size and
// modification time. A summary that is missing, stale or damaged is built again; the cache is
// only ever a shortcut, so failing to write it costs nothing but the next build.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/peaks/peaksummary.h"

namespace orv {

// What a summary was built from.
struct PeakFileId {
  std::string path;  // absolute
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;

  bool operator==(const PeakFileId&) const = default;
};

// The identity of the file now; nothing when it cannot be examined.
std::optional<PeakFileId> PeakFileIdOf(const std::filesystem::path& file);

// The folder below the per-user folder, and the cache file of a recording in it.
std::filesystem::path PeakCacheFolder(const std::filesystem::path& userDir);
std::filesystem::path PeakCacheFile(const std::filesystem::path& folder, const std::string& path);

// The cache file's bytes, and back. Decoding checks every count and length, the identity and a
// checksum, and gives nothing for any file that is not exactly what EncodePeakCache wrote for
// `id`.
std::vector<std::uint8_t> EncodePeakCache(const PeakFileId& id, const PeakSummary& summary);
std::optional<PeakSummary> DecodePeakCache(std::span<const std::uint8_t> bytes,
                                           const PeakFileId& id);

// Writes what EncodePeakCache gives into the cache file of `id` in `cacheFolder` (created when
// missing), in pieces; `keepGoing` is asked before and between them and stops the writing. True
// when the file was written; otherwise no file and no part of one is left.
bool WritePeakCache(const std::filesystem::path& cacheFolder, const PeakFileId& id,
                    const PeakSummary& summary, const std::function<bool()>& keepGoing = {});

// The checksum the cache file ends with, of the bytes before it.
std::uint64_t PeakCacheChecksum(std::span<const std::uint8_t> bytes);

// Keeps the newest `keep` cache files of the folder and removes the others.
void PrunePeakCache(const std::filesystem::path& folder, std::size_t keep);

inline constexpr std::size_t kPeakCacheKeep = 32;

// Where a summary came from.
enum class PeakOrigin { Cache, Built };

struct PeakResult {
  PeakFileId id;
  PeakSummary summary;
  PeakOrigin origin = PeakOrigin::Built;
};

// The summary of a data log file from the cache, when it is there and still fits the file.
std::optional<PeakResult> LoadCachedPeaks(const std::filesystem::path& file,
                                          const std::filesystem::path& cacheFolder);

// The summary of a data log file: from the cache when it still fits the file, else built from
// the file (reporting progress) and stored in the cache. Nothing when the file is not a
// readable data log or the build was stopped; `progress` returning false stops it, also after
// the last read, before and while the cache is written.
std::optional<PeakResult> LoadOrBuildPeaks(const std::filesystem::path& file,
                                           const std::filesystem::path& cacheFolder,
                                           const PeakProgress& progress = {});

}  // namespace orv
