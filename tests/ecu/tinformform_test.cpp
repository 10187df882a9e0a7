/*
 * Drives the ECU information window against the simulated ECU from the shared fixture. It checks
 * the read cycle that show() and each timer tick perform, the captions, the geometry of the
 * running-time bars, and how the window reacts when the ECU stops answering or the adapter refuses
 * writes. The fixture routes link-lost messages into a recording view, so each test can count how
 * often that window was raised and closed, and it checks that the fixture's message-box recorder
 * stays empty. Tests call InfoTimerTick() directly to run a cycle at a known moment, except one
 * that waits for the real 500 ms timer.
 */
#include "ecu/tinformform.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "ecu/ecu_fixture.h"
#include "link/recording_linklost.h"

namespace orv {
namespace {

using test::Find;

class InformFormTest : public test::EcuFixture {
 protected:
  // Registers the recorder before any form exists, so every form built in a test reports link loss
  // to it.
  InformFormTest() { program->exchange.SetLinkLostView(&linkLost); }
  // Unregisters before the member linkLost is destroyed, which happens after this body runs;
  // otherwise the exchange would keep a pointer to a dead object.
  ~InformFormTest() override { program->exchange.SetLinkLostView(nullptr); }

  QString Text(QWidget* form, const char* name) { return Find<QLineEdit>(form, name)->text(); }

  // The distinct requests (bytes 0 to 4) in the order they were sent.
  std::vector<std::vector<std::uint8_t>> DistinctRequests() const {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& r : sim->Requests()) {
      // Keeps the first five bytes of each request and drops a head equal to the one just before
      // it. A frame retried several times in a row therefore counts once, while the same frame
      // sent again after a different one shows twice. Each recorded request must hold at least
      // five bytes.
      std::vector<std::uint8_t> head(r.begin(), r.begin() + 5);
      if (out.empty() || out.back() != head) out.push_back(head);
    }
    return out;
  }

  test::RecordingLinkLost linkLost;
};

// The later tests show that the first reply carries the running hours, the second the software ID,
// the third the VDO code and the fourth the identification text.
const std::vector<std::vector<std::uint8_t>> kCycle = {{0x09, 0x81, 0x00, 0x00, 0x00},
                                                       {0x09, 0x80, 0x00, 0x00, 0x00},
                                                       {0x09, 0x82, 0x01, 0x00, 0x00},
                                                       {0x09, 0x82, 0x00, 0x00, 0x00}};

TEST_F(InformFormTest, ShowReadsTheEcuOnceAndStartsTheTimer) {
  TInformForm form(*program);
  form.show();
  EXPECT_EQ(form.windowTitle(), "ECU Data Information");
  EXPECT_EQ(DistinctRequests(), kCycle);
  // Four requests in all means no frame of the cycle was retried on a healthy link.
  EXPECT_EQ(sim->Requests().size(), 4u);
  EXPECT_TRUE(form.InfoTimer()->isActive());
  EXPECT_EQ(form.InfoTimer()->interval(), 500);

  // Running times arrive in sixteenths of an hour: 0x1234 is 4660, and 4660 / 16 = 291.25 hours,
  // shown as 291h 15m.
  const std::vector<std::pair<const char*, QString>> fields = {
      {"SWIDEdit", "V520.1.3"},
      {"DRAWIDEdit", "31407"},
      {"CANIDEdit", "N/A"},
      {"SrposEdit", "677"},
      {"Spv0Edit", "N/A"},
      {"VINMaskEdit", "XTC74051RN0123456"},
      {"VDONumberMaskEdit", "VDOKBG27188H13251994"},
      {"EngineTime0", "291h 15m"},  // 0x1234 sixteenths
      {"EngineTime1", "103h 7m"},
      {"EngineTime2", "107h 30m"},
      {"EngineTime3", "56h 34m"},
      {"EngineTime4", "24h 4m"},
  };
  for (const auto& [name, text] : fields) {
    EXPECT_EQ(Text(&form, name), text) << name;
    EXPECT_TRUE(Find<QLineEdit>(&form, name)->isReadOnly()) << name;
  }
  // The reserved field exists but stays hidden.
  EXPECT_FALSE(Find<QLineEdit>(&form, "ReservedEdit")->isVisible());
  // A clean read raises neither the link-lost window nor any message box.
  EXPECT_TRUE(linkLost.shown.empty());
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(InformFormTest, CaptionsComeFromTheCatalogue) {
  TInformForm form(*program);
  form.show();
  const std::vector<std::pair<const char*, QString>> captions = {
      {"Label9", "Software-ID"},
      {"Label10", "Application-ID"},
      {"Label11", ""},
      {"Label12", "CAN Node #"},
      {"Label13", "Rack zero position"},
      {"Label6", "ITP zero position"},
      {"Label14", "Engine #"},
      {"Label15", "VDO code"},
      {"Label5", "Total engine running"},
      {"Label7", "Engine working times"},
      {"Label8", "on modes"},
      {"Label2", "Idle speed"},
      {"Label3", "Part. load"},
      {"Label4", "High load"},
      {"Label1", "High speed and part. load"},
  };
  for (const auto& [name, text] : captions)
    EXPECT_EQ(Find<QLabel>(&form, name)->text(), text) << name;
  // The leading & marks C as the button's mnemonic, so Alt+C presses it.
  EXPECT_EQ(Find<QPushButton>(&form, "OKInform")->text(), "&Close");
}

TEST_F(InformFormTest, BarsStandOnTheBaseLine) {
  struct Case {
    const char* what;
    std::array<std::uint16_t, 4> hours16;  // total, idle, part, high
    std::array<int, 4> heights;            // Shape1..Shape4
    std::array<const char*, 4> texts;      // EngineTime1..EngineTime4
  };
  // The expected heights show the scaling: the four bars share one scale on which the largest
  // value is 200 pixels high, and the fourth bar is the total less the three modes. In rest
  // tallest the fourth bar is 160 - 16 - 32 - 48 = 64 sixteenths, so the bars are 16/64, 32/64,
  // 48/64 and 64/64 of 200. In modes above the total the modes sum to 48 against 32, so the
  // remainder is shown as 0h 0m with a zero bar, and the three equal modes all reach 200.
  const std::vector<Case> cases = {
      {"all modes 0", {0, 0, 0, 0}, {0, 0, 0, 0}, {"0h 0m", "0h 0m", "0h 0m", "0h 0m"}},
      {"rest tallest",
       {160, 16, 32, 48},
       {50, 100, 150, 200},
       {"1h 0m", "2h 0m", "3h 0m", "4h 0m"}},
      {"modes above the total",
       {32, 16, 16, 16},
       {200, 200, 200, 0},
       {"1h 0m", "1h 0m", "1h 0m", "0h 0m"}},
  };
  const char* barNames[] = {"Shape1", "Shape2", "Shape3", "Shape4"};
  const char* shadowNames[] = {"Shape9", "Shape10", "Shape11", "Shape12"};
  const char* textNames[] = {"EngineTime1", "EngineTime2", "EngineTime3", "EngineTime4"};
  for (const Case& c : cases) {
    // Set before the form is built, so the first read cycle in show() returns these values.
    ecu.Config().hours16 = c.hours16;
    TInformForm form(*program);
    form.show();
    // Bevel1's top edge is the base line on which every bar must end.
    const int base = Find<QFrame>(&form, "Bevel1")->y();
    for (std::size_t i = 0; i < 4; ++i) {
      const QRect bar = Find<QFrame>(&form, barNames[i])->geometry();
      const QRect shadow = Find<QFrame>(&form, shadowNames[i])->geometry();
      QLineEdit* text = Find<QLineEdit>(&form, textNames[i]);
      EXPECT_TRUE(Find<QFrame>(&form, barNames[i])->isVisible()) << c.what;
      EXPECT_TRUE(Find<QFrame>(&form, shadowNames[i])->isVisible()) << c.what;
      EXPECT_TRUE(text->isVisible()) << c.what;
      EXPECT_EQ(bar.height(), c.heights[i]) << c.what << " " << barNames[i];
      // Bars grow upward from the base, so a zero-height bar has its top exactly on the base line.
      EXPECT_EQ(bar.y() + bar.height(), base) << c.what << " " << barNames[i];
      // The shadow sits 4 pixels higher than its bar, has the same height, and lies 3 or 4 pixels
      // to its right.
      EXPECT_EQ(shadow.y(), bar.y() - 4) << c.what;
      EXPECT_EQ(shadow.height(), bar.height()) << c.what;
      EXPECT_GE(shadow.x() - bar.x(), 3) << c.what;
      EXPECT_LE(shadow.x() - bar.x(), 4) << c.what;
      // Each time label sits 5 pixels above its bar's top, so it rises with the bar.
      EXPECT_EQ(text->y(), bar.y() - 5 - text->height()) << c.what;
      EXPECT_EQ(text->text(), c.texts[i]) << c.what << " " << textNames[i];
    }
  }
}

TEST_F(InformFormTest, NoAnswerRaisesTheLinkLostWindowOnceAndRecovers) {
  // With dropReplies the simulated ECU receives frames but never answers.
  sim::Faults dead;
  dead.dropReplies = true;
  ecu.SetFaults(dead);
  TInformForm form(*program);
  form.show();
  // A second cycle while the link is still down must not raise a second link-lost window.
  form.InfoTimerTick();
  ASSERT_EQ(linkLost.shown.size(), 1u);
  EXPECT_EQ(linkLost.shown[0], "Connection to ECU lost, please check cables and wires!");
  // Only the first request was tried, in both cycles; nothing was shown.
  EXPECT_EQ(DistinctRequests(), std::vector<std::vector<std::uint8_t>>{kCycle[0]});
  // The timer keeps running so that a later tick can recover.
  EXPECT_TRUE(form.InfoTimer()->isActive());
  EXPECT_EQ(Text(&form, "EngineTime0"), "");
  EXPECT_EQ(Text(&form, "SWIDEdit"), "");
  // With no hours read, the bars and their time labels stay hidden.
  EXPECT_FALSE(Find<QFrame>(&form, "Shape1")->isVisible());
  EXPECT_FALSE(Find<QLineEdit>(&form, "EngineTime1")->isVisible());

  // Clearing the faults lets the next tick read the whole cycle; the form then closes the
  // link-lost window itself and clears LinkLostShown.
  ecu.SetFaults({});
  form.InfoTimerTick();
  EXPECT_EQ(linkLost.closed, 1);
  EXPECT_FALSE(program->exchange.LinkLostShown);
  EXPECT_EQ(Text(&form, "EngineTime0"), "291h 15m");
  EXPECT_EQ(Text(&form, "VINMaskEdit"), "XTC74051RN0123456");
  EXPECT_TRUE(Find<QFrame>(&form, "Shape1")->isVisible());
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(InformFormTest, ALaterFailureKeepsTheFieldsItDidNotReach) {
  struct Case {
    std::uint32_t answered;  // requests answered before the ECU is gone
    QString swId, vdo, vin;
  };
  // The ECU now says something else than at the first cycle; fields the failed cycle did not
  // reach keep what the first cycle showed.
  const std::vector<Case> cases = {
      {1, "V520.1.3", "VDOKBG27188H13251994", "XTC74051RN0123456"},
      {2, "V521.1.3", "VDOKBG27188H13251994", "XTC74051RN0123456"},
      {3, "V521.1.3", "VDOK0027188H13251994", ""},  // identification text failed: empty
  };
  // Each case starts from a healthy ECU with the default configuration, because the previous case
  // changed both.
  for (const Case& c : cases) {
    ecu.SetFaults({});
    ecu.Config() = sim::EcuConfig{};
    TInformForm form(*program);
    // show() runs a full first cycle with the default values, which fills every field.
    form.show();
    // After the first cycle the answers change: block version 521 turns the software ID into
    // V521.1.3, one byte of the instrument code alters the VDO code, and the hours become 32
    // sixteenths, shown as 2h 0m.
    ecu.Config().blockVersion = 521;
    ecu.Config().instrumentCode[4] = 0xFF;
    ecu.Config().hours16 = {32, 16, 0, 0};
    sim::Faults f;
    // vanishAfter lets that many requests be answered before the ECU stops replying.
    f.vanishAfter = c.answered;
    ecu.SetFaults(f);
    form.InfoTimerTick();
    // The hours request comes first and is answered in every case, so its new value always shows.
    EXPECT_EQ(Text(&form, "EngineTime0"), "2h 0m") << c.answered;
    EXPECT_EQ(Text(&form, "SWIDEdit"), c.swId) << c.answered;
    EXPECT_EQ(Text(&form, "VDONumberMaskEdit"), c.vdo) << c.answered;
    EXPECT_EQ(Text(&form, "VINMaskEdit"), c.vin) << c.answered;
    EXPECT_TRUE(linkLost.shown.empty()) << "only the hours request may raise it";
  }
}

TEST_F(InformFormTest, IdentificationTextShowsTheEcusCharacters) {
  struct Case {
    bool programmed;
    std::string vin;
    QString shown;
  };
  // Shows Not programmed when the flag is off. Otherwise each byte appears as the character with
  // the same code, so 0xFC becomes ü, and a 32-character text is shown whole.
  const std::vector<Case> cases = {
      {false, "", "Not programmed"},
      {true,
       "M\xFC"
       "ller-7",
       QString::fromUtf8("M\u00FCller-7")},
      {true, std::string(32, 'Z'), QString(32, 'Z')},
  };
  for (const Case& c : cases) {
    ecu.Config().vinProgrammed = c.programmed;
    ecu.Config().vin = c.vin;
    TInformForm form(*program);
    form.show();
    EXPECT_EQ(Text(&form, "VINMaskEdit"), c.shown);
  }
}

TEST_F(InformFormTest, TheTimerReadsAgain) {
  TInformForm form(*program);
  form.show();
  const std::size_t first = sim->Requests().size();
  // Waits up to ten seconds of real time for the 500 ms timer to send at least as many requests
  // again as the first cycle did.
  EXPECT_TRUE(QTest::qWaitFor([&] { return sim->Requests().size() >= 2 * first; }, 10000));
}

TEST_F(InformFormTest, ClosingStopsTheTimerAndTheLinkLostWindow) {
  const std::vector<std::function<void(TInformForm&)>> closers = {
      [](TInformForm& f) { Find<QPushButton>(&f, "OKInform")->click(); },
      [](TInformForm& f) { QTest::keyClick(&f, Qt::Key_Escape); },
      [](TInformForm& f) { f.close(); },
  };
  for (std::size_t i = 0; i < closers.size(); ++i) {
    // A dead ECU at show() raises the link-lost window before each closer runs.
    sim::Faults dead;
    dead.dropReplies = true;
    ecu.SetFaults(dead);
    TInformForm form(*program);
    form.show();
    ASSERT_TRUE(program->exchange.LinkLostShown) << i;
    closers[i](form);
    EXPECT_FALSE(form.isVisible()) << i;
    // Closing by any of the three ways stops the timer and closes the link-lost window.
    EXPECT_FALSE(form.InfoTimer()->isActive()) << i;
    EXPECT_FALSE(program->exchange.LinkLostShown) << i;
    // linkLost lives for the whole test, so its close count grows by one per case.
    EXPECT_EQ(linkLost.closed, static_cast<int>(i) + 1) << i;
  }
}

TEST_F(InformFormTest, APulledAdapterShowsTheLinkLostWindowOnceAndNoBox) {
  // With failing writes the adapter itself refuses frames, which is reported with a different
  // message than an unanswered request.
  sim->SetWritesFail(true);
  TInformForm form(*program);
  form.show();
  // Five ticks half a second apart all fail; the loss is reported once through the link-lost
  // window and never as a message box.
  for (int i = 0; i < 5; ++i) {
    form.InfoTimerTick();
    clock.Advance(500);
  }
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(linkLost.shown,
            std::vector<std::string>{"Fails to transfer data to electronic block."});
  EXPECT_EQ(Text(&form, "EngineTime0"), "");
  sim->SetWritesFail(false);
  // The clock is moved on by kReopenEveryMs before the tick, and the test then expects the link
  // back and the hours shown.
  clock.Advance(kReopenEveryMs);
  form.InfoTimerTick();
  EXPECT_FALSE(program->exchange.LinkLostShown);
  EXPECT_NE(Text(&form, "EngineTime0"), "");
}

}  // namespace
}  // namespace orv
