#include "app/chartpeaks.h"

// The main window's peaks: the switch, the background build started for an opened file, and its
// progress bar and watching timer.

#include <QHBoxLayout>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>

#include "common/catalogue.h"
#include "ui/busycursor_qt.h"
#include "ui/services_qt.h"

namespace orv {

namespace {
constexpr int kPollMs = 100;
}  // namespace

ChartPeaks::ChartPeaks(std::filesystem::path optionsPath, std::filesystem::path cacheFolder,
                       QToolBar* toolBar, std::function<void()> ready, QObject* parent)
    : QObject(parent),
      state_(std::move(optionsPath), std::move(cacheFolder)),
      ready_(std::move(ready)) {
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
  state_.SetOn(on);
  ShowBuilding(state_.Building());
}

void ChartPeaks::Prepare(const std::filesystem::path& file) {
  // A small file is summarised at once; the wait cursor tells while it is read.
  const ChartPeakState::Prepared prepared = [&] {
    const BusyCursor busy;
    return state_.Prepare(file);
  }();
  ShowBuilding(prepared == ChartPeakState::Prepared::Building);
}

void ChartPeaks::Poll() {
  bar_->setValue(state_.Percent());
  if (!state_.CollectFinished()) return;
  ShowBuilding(false);
  if (state_.Summary() != nullptr && ready_) ready_();
}

void ChartPeaks::ShowBuilding(bool building) {
  if (building == timer_->isActive()) return;
  if (building) {
    bar_->setValue(0);
    bar_->show();
    timer_->start();
  } else {
    timer_->stop();
    bar_->hide();
  }
}

}  // namespace orv
