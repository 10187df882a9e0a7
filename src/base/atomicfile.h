#pragma once
// Whole-file reading with a size cap, and writing that never leaves a half file where a good
// one stood: the bytes go to a temporary file beside the target, are flushed to the disk, and
// the temporary file is then renamed over the target.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace orv {

// Reads at most `maxBytes` from the start of the file. Empty when it cannot be opened or read.
std::optional<std::vector<std::uint8_t>> ReadFileHead(const std::filesystem::path& path,
                                                      std::size_t maxBytes);

// True when the file now holds exactly `bytes`. On failure the old file, if any, is unchanged
// and no temporary file is left behind.
bool WriteFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace orv
