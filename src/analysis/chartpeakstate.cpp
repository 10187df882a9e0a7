#include "analysis/chartpeakstate.h"

// The chart's peaks: the user's choice, the open recording's summary, and the build of a big
// recording's summary on its thread.

#include "common/chartoptions.h"

namespace orv {

ChartPeakState::ChartPeakState(std::filesystem::path optionsPath, std::filesystem::path cacheFolder)
    : optionsPath_(std::move(optionsPath)),
      cacheFolder_(std::move(cacheFolder)),
      on_(ReadChartOptions(optionsPath_).peaks) {}

void ChartPeakState::SetOn(bool on) {
  on_ = on;
  SaveChartOptions(optionsPath_, ChartOptions{on});
  if (!on) {
    job_.reset();
    result_.reset();
    failed_ = false;
  }
}

ChartPeakState::Prepared ChartPeakState::Prepare(const std::filesystem::path& file) {
  if (!on_) return Prepared::None;
  const std::optional<PeakFileId> id = PeakFileIdOf(file);
  if (result_ && id && result_->id == *id) return Prepared::Ready;
  if (job_ && id && PeakFileIdOf(job_->File()) == id) return Prepared::Building;
  job_.reset();
  result_.reset();
  failed_ = false;
  if (!id) return Prepared::None;
  // A summary that cannot be had for any reason leaves the chart without bands; it never ends
  // the program.
  try {
    if (id->size <= foregroundBytes_) {
      result_ = build_ ? build_(file, cacheFolder_, {}) : LoadOrBuildPeaks(file, cacheFolder_);
    } else {
      result_ = LoadCachedPeaks(file, cacheFolder_);
      if (!result_) {
        job_ = std::make_unique<PeakBuildJob>(file, cacheFolder_, build_);
        return Prepared::Building;
      }
    }
  } catch (...) {
    result_.reset();
    failed_ = true;
  }
  return result_ ? Prepared::Ready : Prepared::None;
}

const PeakSummary* ChartPeakState::Summary() const {
  return on_ && result_ ? &result_->summary : nullptr;
}

bool ChartPeakState::CollectFinished() {
  if (!job_ || !job_->Finished()) return false;
  result_ = job_->Take();
  failed_ = job_->Failed();
  job_.reset();
  return true;
}

}  // namespace orv
