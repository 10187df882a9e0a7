#include "analysis/peaks/peakbuild.h"

// The peaks build on a thread of its own: the job that starts it, reports how far it has come and
// hands over the summary, and stops it when it is no longer wanted.

#include <algorithm>

namespace orv {

PeakBuildJob::PeakBuildJob(std::filesystem::path file, std::filesystem::path cacheFolder,
                           PeakBuilder build)
    : file_(std::move(file)),
      cacheFolder_(std::move(cacheFolder)),
      build_(build ? std::move(build) : PeakBuilder(LoadOrBuildPeaks)),
      thread_([this](std::stop_token stop) { Run(stop); }) {}

PeakBuildJob::~PeakBuildJob() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

int PeakBuildJob::Percent() const {
  const std::uint64_t total = Total();
  if (total == 0) return Finished() ? 100 : 0;
  return static_cast<int>(std::min<std::uint64_t>(100, Done() * 100 / total));
}

std::optional<PeakResult> PeakBuildJob::Take() {
  std::lock_guard lock(mutex_);
  std::optional<PeakResult> out = std::move(result_);
  result_.reset();
  return out;
}

// Nothing may leave the thread: an exception would end the program. A build that fails in any
// way leaves no summary, and the chart is drawn without its bands.
void PeakBuildJob::Run(std::stop_token stop) noexcept {
  try {
    std::optional<PeakResult> result =
        build_(file_, cacheFolder_, [&](std::uint64_t done, std::uint64_t total) {
          total_.store(total, std::memory_order_relaxed);
          done_.store(done, std::memory_order_relaxed);
          return !stop.stop_requested();
        });
    std::lock_guard lock(mutex_);
    result_ = std::move(result);
  } catch (...) {
    failed_.store(true, std::memory_order_release);
  }
  finished_.store(true, std::memory_order_release);
}

}  // namespace orv
