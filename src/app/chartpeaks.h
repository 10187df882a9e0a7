#pragma once
// The main window's peaks on the screen: the progress bar of a background build in the tool
// bar and the timer that watches the build; what is built when is ChartPeakState's.

#include <QObject>
#include <filesystem>
#include <functional>

#include "analysis/chartpeakstate.h"

class QProgressBar;
class QTimer;
class QToolBar;

namespace orv {

class ChartPeaks : public QObject {
 public:
  // The progress bar goes at the end of `toolBar`. `ready` runs when a background build has
  // finished with a summary.
  ChartPeaks(std::filesystem::path optionsPath, std::filesystem::path cacheFolder,
             QToolBar* toolBar, std::function<void()> ready, QObject* parent);
  ~ChartPeaks() override;

  bool On() const { return state_.On(); }
  void SetOn(bool on);
  // For the file just opened (see ChartPeakState::Prepare); shows the bar while a build runs.
  void Prepare(const std::filesystem::path& file);
  const PeakSummary* Summary() const { return state_.Summary(); }
  bool Building() const { return state_.Building(); }
  void SetForegroundLimit(std::uint64_t bytes) { state_.SetForegroundLimit(bytes); }
  void SetBuilder(PeakBuilder build) { state_.SetBuilder(std::move(build)); }

 private:
  void Poll();
  void ShowBuilding(bool building);

  ChartPeakState state_;
  std::function<void()> ready_;
  QProgressBar* bar_ = nullptr;
  QTimer* timer_ = nullptr;
};

}  // namespace orv
