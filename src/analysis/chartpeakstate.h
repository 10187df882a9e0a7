#pragma once
// The chart's peaks as the main window keeps them: the user's choice (kept in the chart options
// file), the summary of the open recording, and the background build of a big recording's
// summary. The window shows the progress and redraws; the decisions are made here.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "analysis/peaks/peakbuild.h"
#include "analysis/peaks/peakcache.h"

namespace orv {

class ChartPeakState {
 public:
  // Summaries of files up to this size are built at once, bigger ones in the background.
  static constexpr std::uint64_t kForegroundBytes = 16u << 20;

  // `optionsPath` holds the choice (read here), `cacheFolder` the summaries.
  ChartPeakState(std::filesystem::path optionsPath, std::filesystem::path cacheFolder);

  bool On() const { return on_; }
  // Switches the peaks and remembers the choice (a choice that cannot be written still holds
  // for this run); off also stops a build and drops the summary.
  void SetOn(bool on);

  enum class Prepared {
    None,      // off, or the file cannot be summarised
    Ready,     // Summary() has it
    Building,  // a background build runs; see Percent and CollectFinished
  };
  // For the file just opened: its summary from memory or the cache, else built at once (small
  // files) or in the background (big ones, when nothing is cached).
  Prepared Prepare(const std::filesystem::path& file);

  // The summary for the chart, or none (off, or still building).
  const PeakSummary* Summary() const;
  bool Building() const { return job_ != nullptr; }
  int Percent() const { return job_ ? job_->Percent() : 0; }
  // True once the background build has ended; its summary, if it made one, is then Summary().
  bool CollectFinished();
  void SetForegroundLimit(std::uint64_t bytes) { foregroundBytes_ = bytes; }
  // True when the last build ended in an error; the chart then has no summary.
  bool Failed() const { return failed_; }
  // What builds the summaries (LoadOrBuildPeaks when empty); the tests plant failures here.
  void SetBuilder(PeakBuilder build) { build_ = std::move(build); }

 private:
  std::filesystem::path optionsPath_;
  std::filesystem::path cacheFolder_;
  bool on_ = false;
  std::uint64_t foregroundBytes_ = kForegroundBytes;
  PeakBuilder build_;
  bool failed_ = false;
  std::optional<PeakResult> result_;
  std::unique_ptr<PeakBuildJob> job_;
};

}  // namespace orv
