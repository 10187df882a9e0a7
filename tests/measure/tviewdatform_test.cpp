// The live view window on the simulated ECU: the list of the chosen channels, the moving graph
// on its bitmap, the torque-limitation status, the stored position and graph size, and the two
// ways it closes.

#include "measure/tviewdatform.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <cmath>
#include <memory>

#include "ecu/ecu_fixture.h"
#include "ecusim/parameters.h"
#include "measure/livegraph.h"
#include "measure/measurerun.h"
#include "ui/imagecontrol_qt.h"

namespace orv {
namespace {

using test::Find;
namespace addr = sim::addr;

// Builds a channel record with Kind fixed at 2 and different metric and American unit strings, so
// the list test can tell which unit set the form shows for the row's unit label.
TDataClass Channel(const char* name, const char* label, std::int32_t address) {
  TDataClass c;
  c.Name = name;
  c.Label = label;
  c.Address = address;
  c.Kind = 2;
  c.MetricUnit = "rpm";
  c.AmericanUnit = "U/min";
  return c;
}

class LiveViewTest : public test::EcuFixture {
 protected:
  // Three channels are configured, and the limitation address is channel 2's own address, so one
  // ECU word feeds both that row and the status panel; all 16 limit texts are named bit0 to bit15.
  LiveViewTest() {
    program->settings.channelCount = 3;
    ParamList& list = program->paramList;
    list.channels[0] = Channel("Idle speed setpoint", "n_idle", addr::kIdleSpeedSetpoint);
    list.channels[1] = Channel("Speed limit", "v_lim", addr::kVehicleSpeedLimit);
    list.channels[2] = Channel("Torque limitation", "TL", addr::kTorqueLimitation);
    list.LimitAddress = addr::kTorqueLimitation;
    list.LimitCount = 16;
    for (int i = 0; i < 16; ++i)
      list.LimitTexts[i] = "bit" + std::to_string(i);
    TSetClass& set = list.graphSet;
    // Channel 1 is left out of the graph, which is why its value label Label61 must stay hidden in
    // graph mode.
    set.Select = {1, 0, 1};
    // Channel 0's scale of 100 is the divisor used when the graph test computes that curve's pixel
    // row.
    set.Scale = {100.0f, 10.0f, 1.0f};
    set.Displ = {1, 2, 3};
    set.Color = {0x0000FF, 0x00FF00, 0xFF0000};
  }

  // A run of the three channels, its slots programmed.
  std::unique_ptr<MeasureRun> StartRun() {
    // The run reads the first three configured channels, the limitation address and a scratch file
    // in the user folder; setup is only EXPECTed, so a failed setup still returns the run and lets
    // later ticks report it.
    std::vector<TDataClass> channels(program->paramList.channels.begin(),
                                     program->paramList.channels.begin() + 3);
    auto run =
        std::make_unique<MeasureRun>(program->exchange, channels, program->paramList.LimitAddress,
                                     program->folders.userDir / "temp.dat");
    EXPECT_TRUE(run->SetupChannels());
    return run;
  }
  MeasureRun::Tick Tick(MeasureRun& run) {
    // Moving the fake clock 45 ms before each tick lets the simulated ECU's time advance, so the
    // tick is Live rather than Ignored.
    clock.Advance(45);
    return run.OnTick(program->settings.units, 0);
  }
  // Returns a reference to the image control's bitmap, so tests can both read pixels and overwrite
  // it in place.
  QImage& Bitmap(TViewDatForm& form) { return Find<ImageControl>(&form, "ViewImage")->Bitmap(); }
};

// Runs under both unit systems; list mode must show the panel Shape1 rather than the graph image,
// and show only the widgets of the three configured rows.
TEST_F(LiveViewTest, ListShowsTheChosenChannels) {
  for (int units : {kUnitsMetric, kUnitsAmerican}) {
    program->settings.units = units;
    TViewDatForm form(*program);
    form.FormShow();
    form.show();
    EXPECT_TRUE(Find<QWidget>(&form, "Shape1")->isVisible());
    EXPECT_FALSE(Find<QWidget>(&form, "ViewImage")->isVisible());
    EXPECT_EQ(Find<QLabel>(&form, "Label1")->text(), "n_idle");
    EXPECT_EQ(Find<QLabel>(&form, "Label35")->text(), "Idle speed setpoint");
    EXPECT_EQ(Find<QLabel>(&form, "Label34")->text(), "Speed limit");
    EXPECT_EQ(Find<QLabel>(&form, "Label45")->text(), "Torque limitation");
    EXPECT_EQ(Find<QLabel>(&form, "Label18")->text(), units == kUnitsMetric ? "rpm" : "U/min");
    EXPECT_TRUE(Find<QLineEdit>(&form, "MaskEdit3")->isReadOnly());
    for (const char* name : {"Label3", "Label45", "MaskEdit3", "Label18"})
      EXPECT_TRUE(Find<QWidget>(&form, name)->isVisible()) << name;
    for (const char* name : {"Label4", "Label15", "Label46", "Label57", "MaskEdit4", "MaskEdit15",
                             "Label19", "Label30", "Label60", "Label74"})
      EXPECT_FALSE(Find<QWidget>(&form, name)->isVisible()) << name;
    // Client area: the panel and a frame of one pixel, plus the status line.
    EXPECT_EQ(form.width(), 457);
    // The height includes the status bar's own height, which depends on the style, so only the
    // panel's 375 is fixed.
    EXPECT_EQ(form.height(), 375 + Find<QStatusBar>(&form, "StatusBar1")->height());
  }
}

// Both expected values come from the simulated ECU's current words, formatted with two decimals;
// the status text is built by LimitationText from the same limitation word and parameter list.
TEST_F(LiveViewTest, ListShowsValuesAndTheLimitationStatus) {
  TViewDatForm form(*program);
  form.FormShow();
  auto run = StartRun();
  ASSERT_EQ(Tick(*run), MeasureRun::Tick::Live);
  ASSERT_TRUE(run->Limitation().present);
  form.Draw(*run);
  const double idle = ecu.LiveWord(addr::kIdleSpeedSetpoint);
  EXPECT_EQ(Find<QLineEdit>(&form, "MaskEdit1")->text(), QString::number(idle, 'f', 2));
  EXPECT_EQ(Find<QLineEdit>(&form, "MaskEdit2")->text(),
            QString::number(ecu.LiveWord(addr::kVehicleSpeedLimit), 'f', 2));
  const std::string want =
      LimitationText(ecu.LiveWord(addr::kTorqueLimitation), program->paramList);
  EXPECT_EQ(Find<QLabel>(&form, "StatusPanel0")->text().toStdString(), want);
}

// Freezing ECU time makes the next tick Ignored and marks the run stalled; Draw must then leave
// the value field and status panel empty.
TEST_F(LiveViewTest, StalledEcuTimeDrawsNothing) {
  TViewDatForm form(*program);
  form.FormShow();
  auto run = StartRun();
  ASSERT_EQ(Tick(*run), MeasureRun::Tick::Live);
  sim::Faults frozen;
  frozen.freezeTime = true;
  ecu.SetFaults(frozen);
  ASSERT_EQ(Tick(*run), MeasureRun::Tick::Ignored);
  ASSERT_TRUE(run->Stalled());
  form.Draw(*run);
  EXPECT_EQ(Find<QLineEdit>(&form, "MaskEdit1")->text(), "");
  EXPECT_EQ(Find<QLabel>(&form, "StatusPanel0")->text(), "");
}

// The value 5 is binary 101, so bits 0 and 2 are set and their texts are listed, each followed by
// "; ". With no limit texts and a value of 0, the fixed no-limit message is shown instead.
TEST_F(LiveViewTest, ShowLimStatusTexts) {
  TViewDatForm form(*program);
  form.ShowLimStatus(5);
  EXPECT_EQ(Find<QLabel>(&form, "StatusPanel0")->text(), "Torque limitation by bit0; bit2; ");
  program->paramList.LimitCount = 0;
  form.ShowLimStatus(0);
  EXPECT_EQ(Find<QLabel>(&form, "StatusPanel0")->text(), "No torque limit");
}

// The stored 600 by 450 size is applied in graph mode; the image is two pixels narrower and
// shorter than the client area for the one-pixel frame, minus the status bar's height.
TEST_F(LiveViewTest, GraphDrawsCurvesAndValueLabels) {
  program->settings.liveViewGraphOn = true;
  program->settings.liveViewWidth = 600;
  program->settings.liveViewHeight = 450;
  TViewDatForm form(*program);
  form.FormShow();
  form.show();
  EXPECT_EQ(form.size(), QSize(600, 450));
  EXPECT_FALSE(Find<QWidget>(&form, "Shape1")->isVisible());
  QWidget* image = Find<QWidget>(&form, "ViewImage");
  ASSERT_TRUE(image->isVisible());
  const int status = Find<QStatusBar>(&form, "StatusBar1")->height();
  EXPECT_EQ(image->size(), QSize(598, 450 - status - 2));
  ASSERT_EQ(Bitmap(form).size(), image->size());

  const LiveGeometry g = LiveGraphGeometry(598, 450 - status - 2);
  auto run = StartRun();
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Tick(*run), MeasureRun::Tick::Live);
    form.Draw(*run);
  }
  // Channel 0 (scale 100, one division up) runs flat from column 0 to 2 in its colour.
  const double idle = ecu.LiveWord(addr::kIdleSpeedSetpoint);
  // One division up plus the value over the scale, ten pixels per division times g.k, measured up
  // from g.bottom. For example, an idle word of 800 gives (1 + 8) * 10 = 90 divisions' worth, so y
  // = trunc(bottom - 90 * k).
  const int y = static_cast<int>(std::trunc(g.bottom - (1 + idle / 100.0) * 10 * g.k));
  // The colour value 0x0000FF comes out as red in the bitmap, so its low byte is the red part;
  // three pixels above the curve the background is still white.
  EXPECT_EQ(Bitmap(form).pixelColor(g.left + 1, y), QColor(255, 0, 0));
  EXPECT_EQ(Bitmap(form).pixelColor(g.left + 1, y - 3), QColor(Qt::white));

  QLabel* label = Find<QLabel>(&form, "Label60");
  EXPECT_TRUE(label->isVisible());
  EXPECT_EQ(label->text(), QString::number(idle, 'f', 2));
  // After three samples the newest point is at column 2, and the label's right edge sits there
  // with its bottom edge on the curve's row.
  EXPECT_EQ(label->geometry().right() + 1, image->x() + g.left + 2);
  EXPECT_EQ(label->geometry().bottom() + 1, image->y() + y);
  EXPECT_FALSE(Find<QLabel>(&form, "Label61")->isVisible());  // not selected
  EXPECT_TRUE(Find<QLabel>(&form, "Label62")->isVisible());
  // Label63 would belong to a fourth channel, but only three are configured.
  EXPECT_FALSE(Find<QLabel>(&form, "Label63")->isVisible());  // no such channel
  // Graph mode shows no values in the hidden list.
  EXPECT_EQ(Find<QLineEdit>(&form, "MaskEdit1")->text(), "");
}

// 420 samples wrap past the graph's default width. The bitmap is then painted magenta, and a full
// Redraw must reproduce the incrementally drawn image pixel for pixel.
TEST_F(LiveViewTest, SamplesPaintWhatAWholeRedrawPaints) {
  program->settings.liveViewGraphOn = true;
  TViewDatForm form(*program);
  form.FormShow();
  form.show();
  auto run = StartRun();
  // Across the wrap of the default size and into the next run.
  for (int i = 0; i < 420; ++i) {
    ASSERT_EQ(Tick(*run), MeasureRun::Tick::Live);
    form.Draw(*run);
  }
  const QImage built = Bitmap(form).copy();
  Bitmap(form).fill(Qt::magenta);
  form.Redraw();
  EXPECT_TRUE(Bitmap(form) == built);
  // The value labels stay where the samples put them.
  const LiveGeometry g = LiveGraphGeometry(Bitmap(form).width(), Bitmap(form).height());
  QLabel* label = Find<QLabel>(&form, "Label60");
  EXPECT_TRUE(label->isVisible());
  // After the wrap, the label follows the column of the newest sample rather than the total sample
  // count.
  EXPECT_EQ(label->geometry().right() + 1, Find<QWidget>(&form, "ViewImage")->x() + g.left + 23);
}

// The graph size is read and written only in graph mode: the fixed list width of 457 never
// overwrites it, while dragging the frame in graph mode stores the new size at once.
TEST_F(LiveViewTest, GraphSizeIsStoredAndSurvivesTheListMode) {
  program->settings.liveViewGraphOn = false;
  program->settings.liveViewWidth = 600;
  program->settings.liveViewHeight = 450;
  TViewDatForm form(*program);
  form.FormShow();
  form.show();
  EXPECT_EQ(form.width(), 457);
  EXPECT_EQ(program->settings.liveViewWidth, 600);
  EXPECT_EQ(program->settings.liveViewHeight, 450);

  program->settings.liveViewGraphOn = true;
  form.ChangeView();
  EXPECT_EQ(form.size(), QSize(600, 450));
  form.resize(700, 500);  // the user drags the frame
  EXPECT_EQ(program->settings.liveViewWidth, 700);
  EXPECT_EQ(program->settings.liveViewHeight, 500);

  program->settings.liveViewGraphOn = false;
  form.ChangeView();
  EXPECT_EQ(form.width(), 457);
  EXPECT_EQ(program->settings.liveViewWidth, 700);
  EXPECT_EQ(program->settings.liveViewHeight, 500);

  program->settings.liveViewGraphOn = true;
  form.ChangeView();
  EXPECT_EQ(form.size(), QSize(700, 500));
  EXPECT_EQ(program->settings.liveViewWidth, 700);
  EXPECT_EQ(program->settings.liveViewHeight, 500);

  struct Case {
    QSize asked, got;
  };
  // Resizing is clamped to between 300 by 300 and 1500 by 1000, and the clamped size is what gets
  // stored.
  for (const Case& c : {Case{{2000, 1200}, {1500, 1000}}, Case{{100, 120}, {300, 300}}}) {
    form.resize(c.asked);
    EXPECT_EQ(form.size(), c.got);
    EXPECT_EQ(program->settings.liveViewWidth, c.got.width());
    EXPECT_EQ(program->settings.liveViewHeight, c.got.height());
  }
}

TEST_F(LiveViewTest, UserCloseReportsAndStoresThePosition) {
  program->settings.liveViewLeft = 120;
  program->settings.liveViewTop = 80;
  TViewDatForm form(*program);
  int closed = 0;
  // Counts closedByUser emissions through a reference capture, so each test can check the signal
  // fired once or not at all.
  QObject::connect(&form, &TViewDatForm::closedByUser, [&closed] { ++closed; });
  form.FormShow();
  form.show();
  EXPECT_EQ(form.pos(), QPoint(120, 80));
  form.move(140, 90);
  // A close by the user must emit the signal once and write the moved position back into the
  // settings.
  form.close();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(program->settings.liveViewLeft, 140);
  EXPECT_EQ(program->settings.liveViewTop, 90);
}

TEST_F(LiveViewTest, CloseFromOwnerStoresThePositionQuietly) {
  TViewDatForm form(*program);
  int closed = 0;
  QObject::connect(&form, &TViewDatForm::closedByUser, [&closed] { ++closed; });
  form.FormShow();
  form.show();
  form.move(33, 44);
  // Closing from the owner hides the form and stores its position, but emits no closedByUser.
  form.CloseFromOwner();
  EXPECT_EQ(closed, 0);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(program->settings.liveViewLeft, 33);
  EXPECT_EQ(program->settings.liveViewTop, 44);
}

}  // namespace
}  // namespace orv
