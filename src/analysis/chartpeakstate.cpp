#include "analysis/chartpeakstate.h"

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
  }
}

ChartPeakState::Prepared ChartPeakState::Prepare(const std::filesystem::path& file) {
  if (!on_) return Prepared::None;
  const std::optional<PeakFileId> id = PeakFileIdOf(file);
  if (result_ && id && result_->id == *id) return Prepared::Ready;
  if (job_ && id && PeakFileIdOf(job_->File()) == id) return Prepared::Building;
  job_.reset();
  result_.reset();
  if (!id) return Prepared::None;
  if (id->size <= foregroundBytes_) {
    result_ = LoadOrBuildPeaks(file, cacheFolder_);
  } else {
    result_ = LoadCachedPeaks(file, cacheFolder_);
    if (!result_) {
      job_ = std::make_unique<PeakBuildJob>(file, cacheFolder_);
      return Prepared::Building;
    }
  }
  return result_ ? Prepared::Ready : Prepared::None;
}

const PeakSummary* ChartPeakState::Summary() const {
  return on_ && result_ ? &result_->summary : nullptr;
}

bool ChartPeakState::CollectFinished() {
  if (!job_ || !job_->Finished()) return false;
  result_ = job_->Take();
  job_.reset();
  return true;
}

}  // namespace orv
