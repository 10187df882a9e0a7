#pragma once
// Building the peaks of a big recording on a thread of its own, so that the window stays
// responsive and can show how far the build has come. The window asks now and then; a job
// that is no longer wanted is stopped by destroying it.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "analysis/peakcache.h"

namespace orv {

class PeakBuildJob {
 public:
  // Starts at once: LoadOrBuildPeaks of `file` with `cacheFolder`.
  PeakBuildJob(std::filesystem::path file, std::filesystem::path cacheFolder);
  // Stops the build and waits for the thread, which ends within one read.
  ~PeakBuildJob();
  PeakBuildJob(const PeakBuildJob&) = delete;
  PeakBuildJob& operator=(const PeakBuildJob&) = delete;

  const std::filesystem::path& File() const { return file_; }
  // Bytes read so far and bytes to read (0 until the file's header was read).
  std::uint64_t Done() const { return done_.load(std::memory_order_relaxed); }
  std::uint64_t Total() const { return total_.load(std::memory_order_relaxed); }
  // 0..100.
  int Percent() const;
  bool Finished() const { return finished_.load(std::memory_order_acquire); }
  // Once finished: the summary, or nothing when the file could not be summarised. Taken once.
  std::optional<PeakResult> Take();

 private:
  void Run(std::stop_token stop);

  std::filesystem::path file_;
  std::filesystem::path cacheFolder_;
  std::atomic<std::uint64_t> done_{0};
  std::atomic<std::uint64_t> total_{0};
  std::atomic<bool> finished_{false};
  std::mutex mutex_;
  std::optional<PeakResult> result_;
  std::jthread thread_;  // last: started when everything it uses exists
};

}  // namespace orv
