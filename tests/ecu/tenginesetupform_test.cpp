// The engine setup window on the simulated ECU: what it shows after each poll, the mode switch
// dialog, the CAN node buttons and closing.

#include "ecu/tenginesetupform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ecu/ecu_fixture.h"
#include "link/recording_linklost.h"

namespace orv {
namespace {

class EngineSetupFormTest : public test::EcuFixture {
 protected:
  // Opens the window as the main window does; every mode switch dialog is recorded.
  std::unique_ptr<TEngineSetupForm> Open() {
    // The third argument stands in for the mode switch dialog. It records the text, whether the
    // timer was running and what the CAN label showed at that moment.
    auto form = std::make_unique<TEngineSetupForm>(
        *program, nullptr, [this](QWidget*, const QString& text) {
          notices.push_back(text);
          timerActiveAtNotice = form_->EngineTimer()->isActive();
          canLabelAtNotice = Label("CurrentCANIDLabel");
        });
    // form_ is set before show(), which polls at once, so the callback and the helpers always
    // reach this window.
    form_ = form.get();
    form->show();
    return form;
  }
  QString Label(const char* name) { return test::Find<QLabel>(form_, name)->text(); }
  QPushButton* Button(const char* name) { return test::Find<QPushButton>(form_, name); }
  bool Enabled(const char* name) { return Button(name)->isEnabled(); }
  // Formats each recorded request as upper-case hex bytes separated by single spaces, for example
  // {0x09, 0x81} gives "09 81".
  std::vector<std::string> Frames() const {
    std::vector<std::string> out;
    for (const auto& frame : sim->Requests()) {
      std::string hex;
      for (std::uint8_t b : frame) {
        char buf[4];
        std::snprintf(buf, sizeof buf, hex.empty() ? "%02X" : " %02X", b);
        hex += buf;
      }
      out.push_back(hex);
    }
    return out;
  }

  TEngineSetupForm* form_ = nullptr;
  QStringList notices;
  // Starts true, so the later EXPECT_FALSE fails if the dialog callback never ran.
  bool timerActiveAtNotice = true;
  QString canLabelAtNotice;
};

TEST_F(EngineSetupFormTest, ShowPollsAtOnceAndStartsTheTimer) {
  // A form that is built but never shown neither polls nor runs its timer.
  TEngineSetupForm closed(*program);
  EXPECT_FALSE(closed.EngineTimer()->isActive());
  EXPECT_TRUE(sim->Requests().empty());

  auto form = Open();
  EXPECT_EQ(form->windowTitle(), "Engine Setup");
  EXPECT_EQ(test::Find<QGroupBox>(form.get(), "GroupBox1")->title(), " Engine Control Strategy ");
  EXPECT_EQ(test::Find<QGroupBox>(form.get(), "GroupBox2")->title(), " CAN node ID ");
  EXPECT_EQ(Label("Label3"), "Current Mode: ");
  EXPECT_EQ(Button("SetToTorque")->text(), "Change to Torque Mode (default)");
  EXPECT_EQ(Button("SetToSpeed")->text(), "Change to All Speed Governor Mode");
  EXPECT_EQ(Button("BtnSetCANIDto0")->text(), "Set CANID = 0");
  EXPECT_EQ(Button("BtnSetCANIDto1")->text(), "Set CANID = 1");
  EXPECT_EQ(Button("Button2")->text(), "Close");

  // Showing sends these three requests at once, in this order, before the first tick.
  EXPECT_EQ(Frames(), (std::vector<std::string>{"09 81 01 00 00 8B", "09 80 00 00 00 89",
                                                "09 89 02 00 00 94"}));
  // The node in use disables its own button, and the current torque mode disables the torque
  // button.
  EXPECT_EQ(Label("CurrentCANIDLabel"), "Current CANID = 1");
  EXPECT_TRUE(Enabled("BtnSetCANIDto0"));
  EXPECT_FALSE(Enabled("BtnSetCANIDto1"));
  EXPECT_EQ(Label("ModeDisplay"), "Torque Mode (default)");
  EXPECT_FALSE(Enabled("SetToTorque"));
  EXPECT_TRUE(Enabled("SetToSpeed"));
  EXPECT_TRUE(form->EngineTimer()->isActive());
  EXPECT_EQ(form->EngineTimer()->interval(), 1000);
  EXPECT_EQ(form->EngineTimer()->objectName(), "EngineTimer");
}

TEST_F(EngineSetupFormTest, ModeSwitchAtTheNextTickWithItsDialog) {
  struct Case {
    const char* what;
    bool refuse;
    QString notice;
    QString mode;
    bool torqueEnabled;
  };
  // The order matters: refusing first keeps the ECU in torque mode, so the "taken" case still has
  // a switch to make.
  const Case cases[] = {
      // Refused first: the ECU stays in torque mode for the second case.
      {"refused", true, "Mode Switch not possible - stop engine end retry", "Torque Mode (default)",
       false},
      {"taken", false, "Mode Switch successfully", "All Speed Governor", true},
  };
  for (const Case& c : cases) {
    ecu.Config().refuseModeSwitch = c.refuse;
    auto form = Open();
    notices.clear();
    // Cleared after Open, so Frames() counts only the requests of the coming tick.
    sim->ClearRequests();

    Button("SetToSpeed")->click();
    // The click only marks the switch as pending; the request goes out at the next tick.
    EXPECT_TRUE(sim->Requests().empty()) << c.what;  // nothing is sent before the tick
    form->EngineTimerTick();

    EXPECT_EQ(notices, QStringList{c.notice}) << c.what;
    // The dialog comes while the timer stands, with the node already shown.
    EXPECT_FALSE(timerActiveAtNotice) << c.what;
    // The CAN label is already updated when the dialog appears, so the node is read before the
    // switch within a tick.
    EXPECT_EQ(canLabelAtNotice, "Current CANID = 1") << c.what;
    EXPECT_EQ(Frames()[2], "09 89 03 01 00 96") << c.what;
    EXPECT_EQ(Label("ModeDisplay"), c.mode) << c.what;
    EXPECT_EQ(Enabled("SetToTorque"), c.torqueEnabled) << c.what;
    EXPECT_EQ(Enabled("SetToSpeed"), !c.torqueEnabled) << c.what;
    EXPECT_TRUE(form->EngineTimer()->isActive()) << c.what;
    // Closed, so the next case's new window is the only one polling the simulated ECU.
    form->close();
  }
}

TEST_F(EngineSetupFormTest, UnsupportedVersionKeepsModeButtonsOff) {
  // This block version makes the form show "Not supported" and keep both mode buttons off.
  ecu.Config().blockVersion = 600;
  auto form = Open();
  Button("SetToTorque")->click();  // disabled: no request
  form->SetToSpeedClick();         // even when asked, nothing is sent for this ECU
  form->EngineTimerTick();
  EXPECT_EQ(Label("ModeDisplay"), "Not supported");
  EXPECT_FALSE(Enabled("SetToTorque"));
  EXPECT_FALSE(Enabled("SetToSpeed"));
  EXPECT_TRUE(notices.isEmpty());
  // No request starting with 09 89 is sent, the prefix shared by the mode poll at show and the
  // switch request.
  for (const auto& f : Frames())
    EXPECT_NE(f.substr(0, 5), "09 89");
}

TEST_F(EngineSetupFormTest, SilentECUShowsPlaceholdersAndKeepsPolling) {
  auto form = Open();
  ASSERT_EQ(Label("ModeDisplay"), "Torque Mode (default)");
  test::RecordingLinkLost linkLost;
  program->exchange.SetLinkLostView(&linkLost);
  sim::Faults drop;
  drop.dropReplies = true;
  // From here on every request goes unanswered.
  ecu.SetFaults(drop);

  form->EngineTimerTick();
  EXPECT_EQ(Label("CurrentCANIDLabel"), "Current CANID = ?");
  EXPECT_FALSE(Enabled("BtnSetCANIDto0"));
  EXPECT_FALSE(Enabled("BtnSetCANIDto1"));
  EXPECT_EQ(Label("ModeDisplay"), "Not supported");
  EXPECT_FALSE(Enabled("SetToTorque"));
  EXPECT_FALSE(Enabled("SetToSpeed"));
  EXPECT_TRUE(form->EngineTimer()->isActive());
  // A failed poll changes only the labels and buttons; it opens neither the link-lost window nor a
  // box, and the timer keeps running.
  EXPECT_TRUE(linkLost.shown.empty());
  EXPECT_TRUE(boxes.boxes.empty());

  // The ECU is back: the next tick shows it again.
  ecu.SetFaults({});
  form->EngineTimerTick();
  EXPECT_EQ(Label("CurrentCANIDLabel"), "Current CANID = 1");
  EXPECT_EQ(Label("ModeDisplay"), "Torque Mode (default)");
  program->exchange.SetLinkLostView(nullptr);
}

TEST_F(EngineSetupFormTest, CanButtonsSendTheTwoStepsAtOnce) {
  auto form = Open();
  sim->ClearRequests();
  Button("BtnSetCANIDto0")->click();
  // Both requests go out at the click, not at the tick, while the label still shows the old node.
  EXPECT_EQ(Frames(), (std::vector<std::string>{"03 90 F6 00 00 89", "05 00 00 FF 00 04"}));
  EXPECT_EQ(Label("CurrentCANIDLabel"), "Current CANID = 1");  // until the next poll

  form->EngineTimerTick();
  EXPECT_EQ(Label("CurrentCANIDLabel"), "Current CANID = 0");
  EXPECT_FALSE(Enabled("BtnSetCANIDto0"));
  EXPECT_TRUE(Enabled("BtnSetCANIDto1"));

  sim->ClearRequests();
  Button("BtnSetCANIDto1")->click();
  EXPECT_EQ(Frames(), (std::vector<std::string>{"03 90 F6 00 00 89", "05 01 00 FF 00 05"}));
  // The simulated ECU really changed node, not just the form's display.
  EXPECT_EQ(ecu.CanNode(), 1);
}

TEST_F(EngineSetupFormTest, ClosingStopsTheTimerAndTheLinkLostWindow) {
  const struct {
    const char* what;
    // A key value of 0 stands for a click on the Close button.
    int key;  // 0: the Close button
  } cases[] = {{"Close", 0}, {"Esc", Qt::Key_Escape}, {"Enter", Qt::Key_Return}};
  for (const auto& c : cases) {
    test::RecordingLinkLost linkLost;
    program->exchange.SetLinkLostView(&linkLost);
    auto form = Open();
    // Leaves a mode switch pending, which each way of closing must cancel.
    form->SetToSpeedClick();
    program->exchange.LinkLostShown = true;  // left open by an earlier window's failure
    if (c.key == 0)
      Button("Button2")->click();
    else
      QTest::keyClick(form.get(), static_cast<Qt::Key>(c.key));
    EXPECT_FALSE(form->isVisible()) << c.what;
    EXPECT_FALSE(form->EngineTimer()->isActive()) << c.what;
    EXPECT_FALSE(program->exchange.LinkLostShown) << c.what;
    // The link-lost window is closed exactly once, whichever way the form is closed.
    EXPECT_EQ(linkLost.closed, 1) << c.what;
    EXPECT_FALSE(form->Setup().SpeedPending()) << c.what;
    program->exchange.SetLinkLostView(nullptr);
  }
}

TEST(ModeSwitchBox, ConfirmationWithOneOkButton) {
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  qsizetype buttons = 0;
  // Runs once the modal box's own event loop starts; it reads the box and accepts it, so
  // ShowModeSwitchBox returns.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    text = box->text();
    icon = box->icon();
    buttons = box->buttons().size();
    box->accept();
  });
  ShowModeSwitchBox(nullptr, "Mode Switch successfully");
  EXPECT_EQ(text, "Mode Switch successfully");
  EXPECT_EQ(icon, QMessageBox::Question);
  EXPECT_EQ(buttons, 1);
}

}  // namespace
}  // namespace orv
