#pragma once
// Building the peaks of a big recording on a thread of its own, so that the window stays
// responsive and can show how far the build has come. The window asks now and then; a job
// that is no longer wanted is stopped by destroying it.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "analysis/peaks/peakcache.h"

namespace orv {

// What a job runs: LoadOrBuildPeaks, or a stand-in in the tests. It is asked to stop through
// `progress` returning false.
using PeakBuilder = std::function<std::optional<PeakResult>(
    const std::filesystem::path& file, const std::filesystem::path& cacheFolder,
    const PeakProgress& progress)>;

class PeakBuildJob {
 public:
  // Starts at once: `build` (LoadOrBuildPeaks when empty) of `file` with `cacheFolder`.
  PeakBuildJob(std::filesystem::path file, std::filesystem::path cacheFolder,
               PeakBuilder build = {});
  // Stops the build and waits for the thread. The build looks for the stop between any two
  // pieces it reads or writes, so the wait is never longer than one of them.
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
  // Once finished: true when the build ended in an error (it then has no summary).
  bool Failed() const { return failed_.load(std::memory_order_acquire); }
  // Once finished: the summary, or nothing when the file could not be summarised. Taken once.
  std::optional<PeakResult> Take();

 private:
  void Run(std::stop_token stop) noexcept;

  std::filesystem::path file_;
  std::filesystem::path cacheFolder_;
  PeakBuilder build_;
  std::atomic<std::uint64_t> done_{0};
  std::atomic<std::uint64_t> total_{0};
  std::atomic<bool> finished_{false};
  std::atomic<bool> failed_{false};
  std::mutex mutex_;
  std::optional<PeakResult> result_;
  std::jthread thread_;  // last: started when everything it uses exists
};

}  // namespace orv
