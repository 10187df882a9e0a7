#pragma once
// The main window's peaks: the user's choice, the summary of the open recording, and the build
// of a big recording's summary in the background with its progress bar in the tool bar.

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "analysis/peakbuild.h"
#include "analysis/peakcache.h"

class QProgressBar;
class QTimer;
class QToolBar;

namespace orv {

class ChartPeaks : public QObject {
 public:
  // Summaries of files up to this size are built at once, bigger ones in the background.
  static constexpr std::uint64_t kForegroundBytes = 16u << 20;

  // `optionsPath` holds the choice, `cacheFolder` the summaries; the progress bar goes at the
  // end of `toolBar`. `ready` runs when a background build has finished.
  ChartPeaks(std::filesystem::path optionsPath, std::filesystem::path cacheFolder,
             QToolBar* toolBar, std::function<void()> ready, QObject* parent);
  ~ChartPeaks() override;

  bool On() const { return on_; }
  // Switches the peaks and remembers the choice; off also stops a build and drops the summary.
  void SetOn(bool on);
  // For the file just opened: its summary from memory or the cache, else built (at once or
  // in the background). Nothing while the peaks are off.
  void Prepare(const std::filesystem::path& file);
  // The summary for the chart, or none (off, or still building).
  const PeakSummary* Summary() const;
  bool Building() const { return job_ != nullptr; }
  void SetForegroundLimit(std::uint64_t bytes) { foregroundBytes_ = bytes; }

 private:
  void Poll();
  void Stop();

  std::filesystem::path optionsPath_;
  std::filesystem::path cacheFolder_;
  std::function<void()> ready_;
  bool on_ = false;
  std::uint64_t foregroundBytes_ = kForegroundBytes;
  std::optional<PeakResult> result_;
  std::unique_ptr<PeakBuildJob> job_;
  QProgressBar* bar_ = nullptr;
  QTimer* timer_ = nullptr;
};

}  // namespace orv
