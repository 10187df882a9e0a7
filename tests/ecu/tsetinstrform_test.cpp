// The calibration window on the simulated ECU: what each press sends and shows, the instrument
// kept from one window to the next, and the end of calibration as the window closes.

#include "ecu/tsetinstrform.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "ecu_fixture.h"
#include "link/recording_linklost.h"

namespace orv {
namespace {

using Frame = std::vector<std::uint8_t>;
using Frames = std::vector<Frame>;

using test::Find;

// The frame that ends calibration; the closing tests expect exactly one of it.
const Frame kEnd = {0x09, 0x88, 0x00, 0x00, 0x00};

class SetInstrFormTest : public test::EcuFixture {
 protected:
  SetInstrFormTest() { program->exchange.SetLinkLostView(&linkLost); }
  ~SetInstrFormTest() override { program->exchange.SetLinkLostView(nullptr); }

  // A shown window, active so that its keys reach it.
  std::unique_ptr<TSetInstrForm> Open(bool speedLimit = false) {
    // instrumentIndex is handed to the form, which writes the instrument chosen in the list back
    // into it. The switching and reopening tests rely on that.
    auto form = std::make_unique<TSetInstrForm>(*program, instrumentIndex, speedLimit);
    form->show();
    form->activateWindow();
    // QTest::keyClick needs the window to be active; keys sent before activation could be lost.
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    return form;
  }
  // Bytes 0 to 4 of every frame the ECU received since the last call.
  Frames Sent() {
    Frames frames;
    for (const auto& r : sim->Requests())
      frames.emplace_back(r.begin(), r.begin() + std::min<std::size_t>(r.size(), 5));
    // Clearing makes the next call see only newer frames; tests call Sent() alone to discard
    // earlier ones.
    sim->ClearRequests();
    return frames;
  }
  void Choose(TSetInstrForm& form, int index) {
    Find<QComboBox>(&form, "InstrTypeBox")->setCurrentIndex(index);
  }
  QString Text(TSetInstrForm& form, const char* edit) {
    return Find<QLineEdit>(&form, edit)->text();
  }
  void FailEveryRequest() {
    sim::Faults f;
    // Each request is answered with this error byte; the failure tests below expect the link-lost
    // window with Command is canceled.
    f.errorByte = 0x3F;
    ecu.SetFaults(f);
  }

  // Starts at the first instrument; tests set it before Open.
  int instrumentIndex = 0;
  test::RecordingLinkLost linkLost;
};

TEST_F(SetInstrFormTest, ShowSetsCaptionsAndEntersTheChosenInstrument) {
  instrumentIndex = kInstrThermometer;
  auto form = Open();
  EXPECT_EQ(form->windowTitle(), "Set Instruments");
  EXPECT_EQ(Find<QPushButton>(form.get(), "OKSetInstr")->text(), "&Close");
  EXPECT_EQ(Find<QPushButton>(form.get(), "UpButton")->text(), "<PgUp>");
  EXPECT_EQ(Find<QPushButton>(form.get(), "DownButton")->text(), "<PgDn>");
  EXPECT_EQ(Find<QLabel>(form.get(), "IdleLabel")->text(), "Idle speed");
  auto* list = Find<QComboBox>(form.get(), "InstrTypeBox");
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->itemText(0), "RPM calibration");
  EXPECT_EQ(list->currentIndex(), kInstrThermometer);
  EXPECT_TRUE(Find<QPlainTextEdit>(form.get(), "InformMemo")
                  ->toPlainText()
                  .startsWith(QString::fromUtf16(u"Temperature instrument should display "
                                                 u"105\u00B0C/221\u00B0F.")));
  EXPECT_EQ(Text(*form, "DataEdit"), "0");
  // The value field is hidden for the thermometer; only idle speed and speed limit show one.
  EXPECT_TRUE(Find<QLineEdit>(form.get(), "IdleEdit")->isHidden());
  // One selection, not one for every entry the list was filled with.
  EXPECT_EQ(Sent(), (Frames{{0x09, 0x88, 0x03, 0x00, 0x00}, {0x09, 0x88, 0x04, 0x00, 0x00}}));
}

TEST_F(SetInstrFormTest, PressesSendStepsAndCount) {
  auto pgUpKey = [](TSetInstrForm& f) {
    QTest::keyClick(Find<QComboBox>(&f, "InstrTypeBox"), Qt::Key_PageUp);
  };
  auto pgDnKey = [](TSetInstrForm& f) {
    QTest::keyClick(Find<QComboBox>(&f, "InstrTypeBox"), Qt::Key_PageDown);
  };
  auto upButton = [](TSetInstrForm& f) { Find<QPushButton>(&f, "UpButton")->click(); };
  auto downButton = [](TSetInstrForm& f) { Find<QPushButton>(&f, "DownButton")->click(); };
  using Press = std::function<void(TSetInstrForm&)>;
  struct Case {
    const char* what;
    int instrument;
    std::vector<Press> presses;
    Frames frames;
    QString counter;
  };
  // For the tachometer and idle speed, each press sends one frame and moves the counter by one. A
  // thermometer press sends two frames. Idle speed uses a different second byte from the
  // tachometer.
  const Case cases[] = {
      {"tachometer PgUp key", kInstrTachometer, {pgUpKey}, {{0x09, 0x88, 0x01, 0xEC, 0xFF}}, "1"},
      {"tachometer PgDn button",
       kInstrTachometer,
       {downButton},
       {{0x09, 0x88, 0x01, 0x14, 0x00}},
       "-1"},
      {"thermometer PgDn key",
       kInstrThermometer,
       {pgDnKey},
       {{0x09, 0x88, 0x03, 0x00, 0xFF}, {0x09, 0x88, 0x04, 0xFF, 0x00}},
       "-1"},
      {"idle speed PgUp twice",
       kInstrIdleSpeed,
       {upButton, pgUpKey},
       {{0x09, 0x89, 0x00, 0x0A, 0x00}, {0x09, 0x89, 0x00, 0x0A, 0x00}},
       "2"},
  };
  for (const Case& c : cases) {
    instrumentIndex = c.instrument;
    auto form = Open();
    // Discards the selection frames sent by Open, so only the press frames are compared.
    Sent();
    for (const Press& press : c.presses)
      press(*form);
    EXPECT_EQ(Sent(), c.frames) << c.what;
    EXPECT_EQ(Text(*form, "DataEdit"), c.counter) << c.what;
    // PageUp and PageDown would normally move a focused QComboBox; the form must treat them as
    // presses instead.
    EXPECT_EQ(Find<QComboBox>(form.get(), "InstrTypeBox")->currentIndex(), c.instrument)
        << c.what << ": the keys must not move the list";
    // Closing sends the end frame; draining it here keeps it out of the next case.
    form->close();
    Sent();
  }
}

TEST_F(SetInstrFormTest, IdleSpeedShowsWhatTheEcuReports) {
  instrumentIndex = kInstrIdleSpeed;
  // Read from the simulated ECU before the form opens, so the field must show the ECU's own value.
  const int before = ecu.IdleSpeed();
  auto form = Open();
  EXPECT_FALSE(Find<QLineEdit>(form.get(), "IdleEdit")->isHidden());
  EXPECT_FALSE(Find<QLabel>(form.get(), "IdleLabel")->isHidden());
  EXPECT_EQ(Text(*form, "IdleEdit"), QString::number(before));
  form->UpButtonClick();
  form->UpButtonClick();
  // Each Up press raises the idle speed by 10, so two presses give +20, and the field follows the
  // ECU.
  EXPECT_EQ(ecu.IdleSpeed(), before + 20);
  EXPECT_EQ(Text(*form, "IdleEdit"), QString::number(before + 20));
}

TEST_F(SetInstrFormTest, SwitchingInstrumentResetsCounterAndHidesValue) {
  instrumentIndex = kInstrIdleSpeed;
  auto form = Open();
  form->UpButtonClick();
  Sent();
  // Switching sets the counter back to 0 and hides the value field, because the tachometer has
  // none.
  Choose(*form, kInstrTachometer);
  EXPECT_EQ(Text(*form, "DataEdit"), "0");
  EXPECT_TRUE(Find<QLabel>(form.get(), "IdleLabel")->isHidden());
  EXPECT_TRUE(Find<QLineEdit>(form.get(), "IdleEdit")->isHidden());
  // The new instrument's selection follows with no end request in between.
  EXPECT_EQ(Sent(), (Frames{{0x09, 0x88, 0x01, 0x00, 0x00}}));
  // The form wrote the new choice back into the fixture's instrumentIndex.
  EXPECT_EQ(instrumentIndex, kInstrTachometer);
}

TEST_F(SetInstrFormTest, ReopeningSelectsTheInstrumentUsedLast) {
  {
    auto form = Open();
    // Choosing idle speed in the first window updates instrumentIndex, which the second Open
    // passes on.
    Choose(*form, kInstrIdleSpeed);
    form->close();
  }
  // Drops the frames of the first window, including its end frame.
  Sent();
  auto form = Open();
  EXPECT_EQ(Find<QComboBox>(form.get(), "InstrTypeBox")->currentIndex(), kInstrIdleSpeed);
  EXPECT_EQ(Sent(), (Frames{{0x09, 0x89, 0x00, 0x00, 0x00}}));
}

TEST_F(SetInstrFormTest, ClosingEndsTheCalibrationOnce) {
  const std::vector<std::pair<const char*, std::function<void(TSetInstrForm&)>>> ways = {
      {"Close button", [](TSetInstrForm& f) { Find<QPushButton>(&f, "OKSetInstr")->click(); }},
      {"Esc", [](TSetInstrForm& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
      {"window close", [](TSetInstrForm& f) { f.close(); }},
  };
  for (const auto& [what, closeIt] : ways) {
    auto form = Open();
    Sent();
    closeIt(*form);
    EXPECT_FALSE(form->isVisible()) << what;
    // A second close on an already hidden form must not end calibration again, so only one kEnd is
    // expected.
    form->close();
    EXPECT_EQ(Sent(), Frames{kEnd}) << what;
  }
}

TEST_F(SetInstrFormTest, FailedPressKeepsCountAndValueAndOpensOneLinkLostWindow) {
  instrumentIndex = kInstrIdleSpeed;
  auto form = Open();
  const QString value = Text(*form, "IdleEdit");
  FailEveryRequest();
  form->UpButtonClick();
  form->UpButtonClick();
  // The counter counts presses even when they fail, but the value field keeps the last value the
  // ECU reported.
  EXPECT_EQ(Text(*form, "DataEdit"), "2");
  EXPECT_EQ(Text(*form, "IdleEdit"), value);
  // Two failures raise one link-lost window and no message box.
  EXPECT_EQ(linkLost.shown, std::vector<std::string>{"Command is canceled."});
  EXPECT_TRUE(boxes.boxes.empty());
  // Closing while the link is lost closes that window and leaves the ECU alone.
  Sent();
  form->close();
  EXPECT_TRUE(Sent().empty());
  EXPECT_FALSE(program->exchange.LinkLostShown);
  EXPECT_EQ(linkLost.closed, 1);
}

TEST_F(SetInstrFormTest, FailedSelectionKeepsTheValueShown) {
  instrumentIndex = kInstrIdleSpeed;
  auto form = Open();
  const QString value = Text(*form, "IdleEdit");
  FailEveryRequest();
  // Both selections fail, yet the counter still resets and the idle value from the first good read
  // stays.
  Choose(*form, kInstrTachometer);
  Choose(*form, kInstrIdleSpeed);
  EXPECT_EQ(Text(*form, "IdleEdit"), value);
  EXPECT_EQ(Text(*form, "DataEdit"), "0");
}

TEST_F(SetInstrFormTest, SpeedLimitIsTheFourthInstrumentWhenEnabled) {
  // true adds the speed limit as a fourth instrument.
  auto form = Open(true);
  auto* list = Find<QComboBox>(form.get(), "InstrTypeBox");
  ASSERT_EQ(list->count(), 4);
  EXPECT_EQ(list->itemText(3), "Maximum vehicle speed");
  const int before = ecu.VehicleSpeedLimit();
  Sent();
  Choose(*form, kInstrSpeedLimit);
  EXPECT_EQ(Text(*form, "IdleEdit"), QString::number(before));
  // A Down press lowers the limit by 10.
  form->DownButtonClick();
  EXPECT_EQ(ecu.VehicleSpeedLimit(), before - 10);
  EXPECT_EQ(Text(*form, "IdleEdit"), QString::number(before - 10));
  // One frame selects the speed limit and one carries the press.
  EXPECT_EQ(Sent(), (Frames{{0x09, 0x89, 0x01, 0x00, 0x00}, {0x09, 0x89, 0x01, 0xF6, 0xFF}}));
}

}  // namespace
}  // namespace orv
