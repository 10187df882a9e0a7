#include "app/chartpeaks.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>

#include "common/catalogue.h"
#include "common/chartoptions.h"
#include "ui/services_qt.h"

namespace orv {

namespace {
constexpr int kPollMs = 100;
}  // namespace

ChartPeaks::ChartPeaks(std::filesystem::path optionsPath, std::filesystem::path cacheFolder,
                       QToolBar* toolBar, std::function<void()> ready, QObject* parent)
    : QObject(parent),
      optionsPath_(std::move(optionsPath)),
      cacheFolder_(std::move(cacheFolder)),
      ready_(std::move(ready)),
      on_(ReadChartOptions(optionsPath_).peaks) {
  // The bar sits in a holder that stays in the tool bar, so showing and hiding it takes effect
  // at once.
  auto* holder = new QWidget(toolBar);
  holder->setObjectName("PeaksProgressHolder");
  auto* layout = new QHBoxLayout(holder);
  layout->setContentsMargins(8, 0, 0, 0);
  bar_ = new QProgressBar(holder);
  bar_->setObjectName("PeaksProgress");
  bar_->setRange(0, 100);
  bar_->setFormat(ToQ(Msg(msgPeaksBuilding)));
  bar_->setFixedWidth(160);
  bar_->hide();
  layout->addWidget(bar_);
  toolBar->addWidget(holder);
  timer_ = new QTimer(this);
  timer_->setInterval(kPollMs);
  connect(timer_, &QTimer::timeout, this, &ChartPeaks::Poll);
}

ChartPeaks::~ChartPeaks() = default;

void ChartPeaks::SetOn(bool on) {
  on_ = on;
  // A choice that cannot be written still holds for this run.
  SaveChartOptions(optionsPath_, ChartOptions{on});
  if (!on) {
    Stop();
    result_.reset();
  }
}

void ChartPeaks::Prepare(const std::filesystem::path& file) {
  if (!on_) return;
  const std::optional<PeakFileId> id = PeakFileIdOf(file);
  if (result_ && id && result_->id == *id) return;
  if (job_ && id && PeakFileIdOf(job_->File()) == id) return;
  Stop();
  result_.reset();
  if (!id) return;
  if (id->size <= foregroundBytes_) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    result_ = LoadOrBuildPeaks(file, cacheFolder_);
    QApplication::restoreOverrideCursor();
    return;
  }
  result_ = LoadCachedPeaks(file, cacheFolder_);
  if (result_) return;
  job_ = std::make_unique<PeakBuildJob>(file, cacheFolder_);
  bar_->setValue(0);
  bar_->show();
  timer_->start();
}

const PeakSummary* ChartPeaks::Summary() const {
  return on_ && result_ ? &result_->summary : nullptr;
}

void ChartPeaks::Poll() {
  if (!job_) return;
  bar_->setValue(job_->Percent());
  if (!job_->Finished()) return;
  result_ = job_->Take();
  Stop();
  if (result_ && ready_) ready_();
}

void ChartPeaks::Stop() {
  timer_->stop();
  bar_->hide();
  job_.reset();
}

}  // namespace orv
