#include "link/tcomerrorform.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <vector>

#include "base/clock.h"
#include "recorders.h"
#include "scripted_port.h"

namespace orv {
namespace {

// Notes whether the icon was part of each frame the window drew.
class FrameLog : public QObject {
 public:
  explicit FrameLog(TCOMErrorForm* form) : form_(form) { form->installEventFilter(this); }
  std::vector<bool> iconInFrame;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == form_ && event->type() == QEvent::Paint)
      iconInFrame.push_back(form_->findChild<QLabel*>("ErrorImage")->isVisibleTo(form_));
    return false;
  }

 private:
  TCOMErrorForm* form_;
};

TEST(COMErrorForm, OneWindowShowsTheReasonAndBlinksByTheClock) {
  FakeClock clock;
  LinkLostWindows windows(nullptr, clock);
  windows.ShowLinkLost("Checksum error.");
  TCOMErrorForm* form = windows.Window();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->size(), QSize(513, 88));
  EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(form->findChild<QLabel*>("ErrorLabel")->text(), "Checksum error.");

  // The icon is there from the first frame.
  auto* icon = form->findChild<QLabel*>("ErrorImage");
  EXPECT_FALSE(icon->pixmap().isNull());
  EXPECT_TRUE(icon->isVisibleTo(form));

  // A tick shows the frame the clock is at: on for half a second, off for the next half; a
  // tick that comes late or twice in one half changes nothing.
  const struct {
    std::uint64_t advanceMs;
    bool shown;
  } ticks[] = {{499, true}, {1, false}, {250, false}, {250, true}, {1700, false}, {300, true}};
  for (const auto& t : ticks) {
    clock.Advance(t.advanceMs);
    form->Timer1Timer();
    EXPECT_EQ(icon->isVisibleTo(form), t.shown) << "after " << t.advanceMs << " ms more";
  }

  // A second failure leaves the open window and its text alone.
  windows.ShowLinkLost("Connection to ECU lost, please check cables and wires!");
  EXPECT_EQ(windows.Window(), form);
  EXPECT_EQ(form->findChild<QLabel*>("ErrorLabel")->text(), "Checksum error.");

  windows.CloseLinkLost();
  EXPECT_EQ(windows.Window(), nullptr);
  windows.CloseLinkLost();  // closing twice is harmless
}

// The window has no parent (it stands above every window of the program), so only its owner can
// take it away: when the owner goes at the program's end, the window goes too.
TEST(COMErrorForm, TheWindowGoesWithItsOwner) {
  FakeClock clock;
  QPointer<TCOMErrorForm> form;
  {
    LinkLostWindows windows(nullptr, clock);
    windows.ShowLinkLost("Checksum error.");
    form = windows.Window();
    ASSERT_FALSE(form.isNull());
  }
  EXPECT_TRUE(form.isNull());
}

// A silent ECU holds the program's thread in the exchange's attempts, so the window's timer and
// its queued repaints hardly ever run: the window must draw its frames from inside the exchange.
TEST(COMErrorForm, BlinksWhileASilentEcuHoldsTheThread) {
  FakeClock clock;
  test::ScriptedPort port;  // silent
  port.clock = &clock;
  port.SetInputTimeout(10);
  RecordingMessageBoxes boxes;
  Exchange exchange{boxes, clock};
  exchange.SetPort(&port);
  LinkLostWindows windows(nullptr, clock);
  exchange.SetLinkLostView(&windows);

  auto ask = [&] {
    exchange.SetRequest(0x09, 0x80, 0x00, 0x00, 0x00);
    return exchange.ComSendReceive(6, 10, 0x09, 0, true);
  };
  ASSERT_FALSE(ask());
  TCOMErrorForm* form = windows.Window();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  FrameLog log(form);

  // More silent requests, two seconds of waiting and more, with no event loop: four halves of a
  // second, each its own frame.
  const std::uint64_t start = clock.TickMs();
  while (clock.TickMs() - start < 2000)
    ASSERT_FALSE(ask());
  ASSERT_GE(log.iconInFrame.size(), 4u);
  for (std::size_t i = 1; i < log.iconInFrame.size(); ++i)
    EXPECT_NE(log.iconInFrame[i], log.iconInFrame[i - 1]) << "frame " << i;
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
}  // namespace orv
