/*
 * Runs LoadOrBuildPeaks on a thread that the constructor starts. The progress callback publishes
 * the counts and returns false once a stop is requested. The result is stored under the mutex
 * before the release store of finished_, so Take gets it once Finished is true.
 */
#include "analysis/peakbuild.h"

#include <algorithm>

namespace orv {

PeakBuildJob::PeakBuildJob(std::filesystem::path file, std::filesystem::path cacheFolder)
    : file_(std::move(file)),
      cacheFolder_(std::move(cacheFolder)),
      thread_([this](std::stop_token stop) { Run(stop); }) {}

PeakBuildJob::~PeakBuildJob() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

int PeakBuildJob::Percent() const {
  const std::uint64_t total = Total();
  // Before a total is known the result is 0, or 100 once the build has ended. For example, 50 done
  // of 200 gives 25.
  if (total == 0) return Finished() ? 100 : 0;
  return static_cast<int>(std::min<std::uint64_t>(100, Done() * 100 / total));
}

std::optional<PeakResult> PeakBuildJob::Take() {
  std::lock_guard lock(mutex_);
  std::optional<PeakResult> out = std::move(result_);
  result_.reset();
  return out;
}

void PeakBuildJob::Run(std::stop_token stop) {
  std::optional<PeakResult> result =
      LoadOrBuildPeaks(file_, cacheFolder_, [&](std::uint64_t done, std::uint64_t total) {
        total_.store(total, std::memory_order_relaxed);
        done_.store(done, std::memory_order_relaxed);
        return !stop.stop_requested();
      });
  {
    std::lock_guard lock(mutex_);
    result_ = std::move(result);
  }
  finished_.store(true, std::memory_order_release);
}

}  // namespace orv
