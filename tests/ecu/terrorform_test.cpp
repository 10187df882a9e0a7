// The errors window against the simulated ECU: what it lists on each tab, when it re-reads,
// which requests its buttons send and that a cleared error is gone from the ECU, and how it
// behaves when the list or the line fails.

#include "ecu/terrorform.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <string>
#include <vector>

#include "ecu_fixture.h"
#include "link/exchange.h"
#include "link/recording_linklost.h"
#include "lists/paramlist.h"

namespace orv {
namespace {

using Frame = std::vector<std::uint8_t>;

// Builds a six-byte frame: five given bytes, then Checksum8 over them.
Frame F(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4) {
  Frame f{b0, b1, b2, b3, b4};
  f.push_back(Checksum8(f.data(), f.size()));
  return f;
}

// The requests the form is expected to send. Details and ClearOne differ in their third byte and
// carry the error number in the fourth; kClearAll puts 0xFF in both last bytes.
const Frame kIdent = F(0x09, 0x80, 0, 0, 0);
const Frame kBitmap = F(0x09, 0x83, 0, 0, 0);
Frame Details(std::uint8_t n) {
  return F(0x09, 0x83, 0x02, n, 0);
}
Frame ClearOne(std::uint8_t n) {
  return F(0x09, 0x83, 0x01, n, 0);
}
const Frame kClearAll = F(0x09, 0x83, 0x01, 0xFF, 0xFF);

class TErrorFormTest : public test::EcuFixture {
 protected:
  // The recorder stays attached for the fixture's lifetime; the destructor body detaches it before
  // the linkLost member is destroyed.
  TErrorFormTest() { program->exchange.SetLinkLostView(&linkLost); }
  ~TErrorFormTest() override { program->exchange.SetLinkLostView(nullptr); }

  // The user's list for the simulated ECU's block version, with names for the errors it holds.
  void WriteUserList(const std::string& oilReason = "Oil level low") {
    ParamList list;
    list.key = 0x5A17C3E1;
    list.blockVersion = 520;
    list.params.resize(1);
    list.params[0].Name = "Engine speed";
    list.errors[3] = {"Coolant sensor", "Sensor wire broken", 1234};
    list.errors[17] = {"Overspeed", "Engine driven downhill", 0};
    list.errors[42] = {"Oil pressure", oilReason, 0};
    ASSERT_TRUE(SaveLst(list, program->folders, boxes));
  }

  std::unique_ptr<TErrorForm> Open() {
    auto form = std::make_unique<TErrorForm>(*program);
    form->show();
    return form;
  }

  static QStringList Lines(TErrorForm& form) {
    QStringList lines;
    auto* list = test::Find<QListWidget>(&form, "ErrorList");
    for (int i = 0; i < list->count(); ++i)
      lines << list->item(i)->text();
    return lines;
  }
  // Ticks the check boxes of the given rows, the way a user does before Clear selected.
  static void Tick(TErrorForm& form, std::vector<int> rows) {
    auto* list = test::Find<QListWidget>(&form, "ErrorList");
    for (int r : rows)
      list->item(r)->setCheckState(Qt::Checked);
  }
  // A real mouse click inside the row, so the form's click handling runs as for a user.
  static void ClickRow(TErrorForm& form, int row) {
    auto* list = test::Find<QListWidget>(&form, "ErrorList");
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center() + QPoint(30, 0));
  }
  static QString Reason(TErrorForm& form) {
    return test::Find<QLineEdit>(&form, "ErrorReasonEd")->text();
  }
  static bool RestartEnabled(TErrorForm& form) {
    return test::Find<QPushButton>(&form, "ReStartRead")->isEnabled();
  }
  static void ChooseTab(TErrorForm& form, int index) {
    test::Find<QTabBar>(&form, "TabSet1")->setCurrentIndex(index);
  }

  test::RecordingLinkLost linkLost;
};

TEST_F(TErrorFormTest, OpensWithTheActiveErrorsAndRefreshes) {
  WriteUserList();
  auto form = Open();

  EXPECT_EQ(form->windowTitle(), "Errors");
  EXPECT_EQ(test::Find<QLabel>(form.get(), "Label1")->text(), "The probable reason of malfunction");
  EXPECT_EQ(test::Find<QPushButton>(form.get(), "BitBtn3")->text(), "Clear &selected errors");
  EXPECT_EQ(test::Find<QPushButton>(form.get(), "BitBtn2")->text(), "Clear &all errors");
  EXPECT_EQ(test::Find<QPushButton>(form.get(), "OKError")->text(), "&Close");
  EXPECT_EQ(test::Find<QPushButton>(form.get(), "ReStartRead")->text(), "Restart Reading");
  auto* tabs = test::Find<QTabBar>(form.get(), "TabSet1");
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(tabs->tabText(0), "Active");
  EXPECT_EQ(tabs->tabText(1), "Stored");

  // Only error 3 is active in the simulated ECU, so the Active tab lists it alone.
  EXPECT_EQ(Lines(*form), QStringList{"1234   Coolant sensor 1021 (0x03FD - 0x41) [49003]"});
  EXPECT_EQ(form->EntryNumbers(), std::vector<int>({3}));
  // Opening reads the identification once, then the bitmap and details for all three held errors,
  // even though one tab shows only one.
  EXPECT_EQ(sim->Requests(),
            std::vector<Frame>({kIdent, kBitmap, Details(3), Details(17), Details(42)}));
  EXPECT_TRUE(form->Timer().isActive());
  EXPECT_EQ(form->Timer().interval(), 1000);
  // Restart stays off while the timer reads.
  EXPECT_FALSE(RestartEnabled(*form));
  EXPECT_TRUE(boxes.boxes.empty());

  // Every tick reads again: a new active error turns up, the ticks vanish.
  Tick(*form, {0});
  // Error 9 has no entry in the user list, so its line shows no name.
  ecu.SetError(9, {77, 0x40});
  sim->ClearRequests();
  form->TimerTick();
  EXPECT_EQ(Lines(*form), QStringList({"1234   Coolant sensor 1021 (0x03FD - 0x41) [49003]",
                                       "49009    77 (0x004D - 0x40) [49009]"}));
  EXPECT_EQ(form->EntryNumbers(), std::vector<int>({3, 9}));
  // The re-read builds a new list, so the tick on row 0 is gone.
  EXPECT_EQ(test::Find<QListWidget>(form.get(), "ErrorList")->item(0)->checkState(), Qt::Unchecked);
  // Five requests: the bitmap and details for errors 3, 9, 17 and 42; the identification is not
  // read again.
  EXPECT_EQ(sim->Requests().size(), 5u);
}

TEST_F(TErrorFormTest, StoredTabRereadsAndHidesActiveErrors) {
  WriteUserList();
  auto form = Open();
  sim->ClearRequests();
  // Changing tab re-reads at once: the bitmap and three details, without the identification.
  ChooseTab(*form, 1);
  EXPECT_EQ(Lines(*form), QStringList({"49017   Overspeed 300 (0x012C - 0x01) [49017]",
                                       "49042   Oil pressure 3000 (0x0BB8 - 0x03) [49042]"}));
  EXPECT_EQ(sim->Requests(), std::vector<Frame>({kBitmap, Details(3), Details(17), Details(42)}));
  ChooseTab(*form, 0);
  EXPECT_EQ(form->EntryNumbers(), std::vector<int>({3}));
}

TEST_F(TErrorFormTest, ClickingHoldsTheListAndShowsTheReason) {
  WriteUserList();
  auto form = Open();
  ChooseTab(*form, 1);
  struct Case {
    const char* what;
    int row;
    QString reason;
  };
  for (const Case& c : std::vector<Case>{{"second line", 1, "Oil level low [49042]"},
                                         {"first line", 0, "Engine driven downhill [49017]"}}) {
    // Each click stops the timer and enables restart; the reason ends with the line's number in
    // brackets.
    ClickRow(*form, c.row);
    EXPECT_EQ(Reason(*form), c.reason) << c.what;
    EXPECT_FALSE(form->Timer().isActive()) << c.what;
    EXPECT_TRUE(RestartEnabled(*form)) << c.what;
  }
  // Held: a stray tick reads nothing.
  sim->ClearRequests();
  form->TimerTick();
  // While held, a tick sends nothing, so the ticks and the reason shown are kept.
  EXPECT_TRUE(sim->Requests().empty());

  // Restarting disables the button again and lets the next tick read.
  form->ReStartReadClick();
  EXPECT_TRUE(form->Timer().isActive());
  EXPECT_FALSE(RestartEnabled(*form));
  form->TimerTick();
  EXPECT_FALSE(sim->Requests().empty());
}

TEST_F(TErrorFormTest, ClickingTheEmptyListShowsNoReasonButHolds) {
  WriteUserList();
  for (int n : ecu.ErrorNumbers())
    ecu.RemoveError(n);
  auto form = Open();
  EXPECT_TRUE(Lines(*form).isEmpty());
  auto* list = test::Find<QListWidget>(form.get(), "ErrorList");
  // A click on empty space in an empty list still holds the list, though there is no reason to
  // show.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(Reason(*form), "");
  EXPECT_FALSE(form->Timer().isActive());
  EXPECT_TRUE(RestartEnabled(*form));
}

TEST_F(TErrorFormTest, ClearSelectedSendsTheTickedNumbersAndKeepsTheRestAligned) {
  WriteUserList();
  struct Case {
    const char* what;
    std::vector<int> rows;
    std::vector<Frame> requests;
    std::vector<int> left;   // lines left in the list
    std::vector<int> inEcu;  // errors the ECU still holds
  };
  const std::vector<Case> cases = {
      {"both", {0, 1}, {ClearOne(17), ClearOne(42)}, {}, {3}},
      {"the first", {0}, {ClearOne(17)}, {42}, {3, 42}},
      {"none", {}, {}, {17, 42}, {3, 17, 42}},
  };
  for (const Case& c : cases) {
    // Restored each round, because the previous case cleared some of them from the ECU.
    ecu.SetError(17, {300, 0x01});
    ecu.SetError(42, {3000, 0x03});
    auto form = Open();
    ChooseTab(*form, 1);
    // Without holding, a tick would re-read and drop the ticks before the clear.
    ClickRow(*form, 1);  // hold the list, as the user does before ticking
    Tick(*form, c.rows);
    sim->ClearRequests();
    // Only the ticked rows are sent, one request per number, in row order.
    form->ClearErrorClick();
    EXPECT_EQ(sim->Requests(), c.requests) << c.what;
    EXPECT_EQ(form->EntryNumbers(), c.left) << c.what;
    EXPECT_EQ(Lines(*form).size(), static_cast<qsizetype>(c.left.size())) << c.what;
    EXPECT_EQ(ecu.ErrorNumbers(), c.inEcu) << c.what;
    // After a clear the reason is emptied and reading resumes with restart disabled.
    EXPECT_EQ(Reason(*form), "") << c.what;
    EXPECT_TRUE(form->Timer().isActive()) << c.what;
    EXPECT_FALSE(RestartEnabled(*form)) << c.what;
    // After error 17 is removed, row 0 must now give error 42's reason, so the stored numbers stay
    // aligned with the lines.
    if (c.left == std::vector<int>{42}) {
      // The line left behind still carries its own reason.
      ClickRow(*form, 0);
      EXPECT_EQ(Reason(*form), "Oil level low [49042]");
    }
  }
}

TEST_F(TErrorFormTest, ALongReasonShowsFromItsStartAndWholeInItsToolTip) {
  const std::string longReason =
      "Oil level low, or the oil pump worn; check the level with the engine stopped, then the "
      "pressure sender, its wire to the ECU and the relief valve before the pump itself";
  WriteUserList(longReason);
  auto form = Open();
  ChooseTab(*form, 1);
  auto* reason = test::Find<QLineEdit>(form.get(), "ErrorReasonEd");
  // Makes sure the reason is wider than the box, so the test really checks the start of an
  // overflowing text.
  ASSERT_GT(reason->fontMetrics().horizontalAdvance(QString::fromStdString(longReason)),
            reason->width());
  const struct {
    int row;
    QString text;
  } clicks[] = {{1, QString::fromStdString(longReason + " [49042]")},
                {0, "Engine driven downhill [49017]"},
                {1, QString::fromStdString(longReason + " [49042]")}};
  for (const auto& c : clicks) {
    ClickRow(*form, c.row);
    EXPECT_EQ(reason->text(), c.text) << c.row;
    // The start is in view: the cursor stands before the first character.
    EXPECT_EQ(reason->cursorPosition(), 0) << c.row;
    EXPECT_EQ(reason->toolTip(), c.text) << c.row;
  }
  // An emptied reason leaves no tip behind.
  form->ClearAllClick();
  EXPECT_EQ(reason->text(), "");
  EXPECT_EQ(reason->toolTip(), "");
}

TEST_F(TErrorFormTest, AnEmptyListSaysSoOnlyAfterAWholeReading) {
  WriteUserList();
  sim::Faults silent;
  silent.dropReplies = true;
  const struct {
    const char* what;
    bool errorsInEcu;
    sim::Faults faults;
    bool saysNone;
  } cases[] = {{"no errors", false, {}, true},
               {"errors", true, {}, false},
               {"no answer", false, silent, false}};
  for (const auto& c : cases) {
    for (int n : ecu.ErrorNumbers())
      ecu.RemoveError(n);
    if (c.errorsInEcu) ecu.SetError(17, {1, 0x01});
    auto form = Open();
    ChooseTab(*form, 1);
    ecu.SetFaults(c.faults);
    form->TimerTick();
    // Faults are lifted after the one tick, so the next case opens with an answering ECU.
    ecu.SetFaults({});
    auto* note = test::Find<QLabel>(form.get(), "NoErrorsLabel");
    EXPECT_EQ(note->isVisible(), c.saysNone) << c.what;
    EXPECT_EQ(note->text(), "The ECU reports no errors.") << c.what;
    // Closes the link-lost window the silent case opened, so the next case starts without it.
    program->exchange.CloseLinkLostWindow();
  }
  // An error turns up: the next reading lists it and the note goes.
  auto form = Open();
  ChooseTab(*form, 1);
  auto* note = test::Find<QLabel>(form.get(), "NoErrorsLabel");
  // The last loop case removed every error, so a fresh form shows the note before error 3 appears.
  ASSERT_TRUE(note->isVisible());
  ecu.SetError(3, {1, 0x01});
  form->TimerTick();
  EXPECT_EQ(form->EntryNumbers(), std::vector<int>({3}));
  EXPECT_FALSE(note->isVisible());
}

TEST_F(TErrorFormTest, ClearAllEmptiesTheEcuAndTheList) {
  WriteUserList();
  auto form = Open();
  ClickRow(*form, 0);
  sim->ClearRequests();
  form->ClearAllClick();
  // A single clear-all request, no per-number requests.
  EXPECT_EQ(sim->Requests(), std::vector<Frame>({kClearAll}));
  EXPECT_TRUE(ecu.ErrorNumbers().empty());
  EXPECT_TRUE(Lines(*form).isEmpty());
  EXPECT_EQ(Reason(*form), "");
  EXPECT_TRUE(form->Timer().isActive());
  EXPECT_FALSE(RestartEnabled(*form));
}

TEST_F(TErrorFormTest, WithoutAListItTellsTheUserAndCloses) {
  struct Case {
    const char* what;
    bool ecuSilent;
    std::size_t boxesBefore;  // boxes of the list lookup itself
  };
  // Without list files, the lookup itself shows two boxes; with a silent ECU it shows none, and
  // neither case finds a list.
  for (const Case& c : std::vector<Case>{{"no list files", false, 2}, {"silent ECU", true, 0}}) {
    boxes.boxes.clear();
    sim::Faults f;
    f.dropReplies = c.ecuSilent;
    ecu.SetFaults(f);
    auto form = Open();
    EXPECT_EQ(boxes.boxes.size(), c.boxesBefore) << c.what;
    EXPECT_TRUE(form->Timer().isActive()) << c.what;
    // The 1 ms interval defers the failure to the first tick instead of showing it during
    // construction.
    EXPECT_EQ(form->Timer().interval(), 1) << c.what;
    EXPECT_FALSE(RestartEnabled(*form)) << c.what;
    EXPECT_TRUE(Lines(*form).isEmpty()) << c.what;

    sim->ClearRequests();
    form->TimerTick();
    // That tick adds exactly one box, hides the form and sends no request.
    ASSERT_EQ(boxes.boxes.size(), c.boxesBefore + 1) << c.what;
    const auto& box = boxes.boxes.back();
    EXPECT_EQ(box.body,
              "There is no communication with ECU, check COM port number, cables or wires.");
    EXPECT_EQ(box.caption, "Data read error.");
    EXPECT_EQ(box.style, MsgStyle::Error);
    EXPECT_FALSE(form->isVisible()) << c.what;
    // The form is hidden but still enabled.
    EXPECT_TRUE(form->isEnabled()) << c.what;
    EXPECT_FALSE(form->Timer().isActive()) << c.what;
    EXPECT_TRUE(sim->Requests().empty()) << c.what;
    ecu.SetFaults({});
  }
}

TEST_F(TErrorFormTest, LineFailuresKeepWhatWasReadUntilTheNextTick) {
  WriteUserList();
  for (int n : ecu.ErrorNumbers())
    ecu.RemoveError(n);
  for (int n : {3, 17, 42, 60})
    ecu.SetError(n, {1, 0x01});
  struct Case {
    const char* what;
    sim::Faults faults;
    std::vector<int> listed;
  };
  sim::Faults bitmap, third;
  bitmap.dropReplies = true;
  // vanishAfter 3 lets the bitmap and the details of 3 and 17 through, so 42 and 60 are lost.
  third.vanishAfter = 3;  // the bitmap and two details get through
  for (const Case& c :
       std::vector<Case>{{"bitmap", bitmap, {}}, {"third detail", third, {3, 17}}}) {
    // Cleared each round, so the count below covers only this case.
    linkLost.shown.clear();
    auto form = Open();
    ChooseTab(*form, 1);
    ASSERT_EQ(form->EntryNumbers(), std::vector<int>({3, 17, 42, 60})) << c.what;
    ecu.SetFaults(c.faults);
    form->TimerTick();
    // A failed bitmap lists nothing; a failure at the third detail keeps the two errors read
    // before it.
    EXPECT_EQ(form->EntryNumbers(), c.listed) << c.what;
    EXPECT_EQ(linkLost.shown.size(), 1u) << c.what;
    EXPECT_TRUE(program->exchange.LinkLostShown) << c.what;
    EXPECT_TRUE(form->Timer().isActive()) << c.what;

    // The line comes back: the next tick reads everything and closes the link-lost window.
    ecu.SetFaults({});
    // One good tick restores all four errors and marks the link-lost window as closed.
    form->TimerTick();
    EXPECT_EQ(form->EntryNumbers(), std::vector<int>({3, 17, 42, 60})) << c.what;
    EXPECT_FALSE(program->exchange.LinkLostShown) << c.what;
  }
}

TEST_F(TErrorFormTest, FailedClearsStillRemoveTheLines) {
  WriteUserList();
  auto form = Open();
  ChooseTab(*form, 1);
  // The clear follows directly, with no tick between, so the ticks survive.
  Tick(*form, {0, 1});
  sim::Faults dead;
  dead.dropReplies = true;
  ecu.SetFaults(dead);
  sim->ClearRequests();
  form->ClearErrorClick();
  // Both numbers were tried, twenty times each.
  EXPECT_EQ(sim->Requests().size(), 40u);
  EXPECT_EQ(sim->Requests().front(), ClearOne(17));
  EXPECT_EQ(sim->Requests().back(), ClearOne(42));
  // The lines are removed even though the ECU still holds every error.
  EXPECT_TRUE(form->EntryNumbers().empty());
  EXPECT_EQ(linkLost.shown.size(), 1u);
  EXPECT_EQ(ecu.ErrorNumbers(), std::vector<int>({3, 17, 42}));
}

TEST_F(TErrorFormTest, ClosingStopsAndClosesTheLinkLostWindow) {
  WriteUserList();
  struct Case {
    const char* what;
    bool escape;
  };
  for (const Case& c : std::vector<Case>{{"close button", false}, {"escape", true}}) {
    linkLost.closed = 0;
    auto form = Open();
    // Holds the list; then restart and one tick with a dead ECU open the link-lost window.
    ClickRow(*form, 0);
    sim::Faults dead;
    dead.dropReplies = true;
    ecu.SetFaults(dead);
    form->ReStartReadClick();
    form->TimerTick();
    ASSERT_TRUE(program->exchange.LinkLostShown);
    ecu.SetFaults({});
    if (c.escape)
      QTest::keyClick(form.get(), Qt::Key_Escape);
    else
      test::Find<QPushButton>(form.get(), "OKError")->click();
    EXPECT_FALSE(form->isVisible()) << c.what;
    EXPECT_FALSE(form->Timer().isActive()) << c.what;
    // Closing stops the timer but leaves restart enabled.
    EXPECT_TRUE(RestartEnabled(*form)) << c.what;
    EXPECT_FALSE(program->exchange.LinkLostShown) << c.what;
    EXPECT_EQ(linkLost.closed, 1) << c.what;
  }
}

TEST_F(TErrorFormTest, APulledAdapterShowsTheLinkLostWindowAndAnEmptyList) {
  WriteUserList();
  auto form = Open();
  boxes.boxes.clear();
  sim->SetWritesFail(true);
  form->TimerTick();
  // A pulled adapter shows no box, only the link-lost window, and empties the list.
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_TRUE(Lines(*form).isEmpty());
  EXPECT_TRUE(program->exchange.LinkLostShown);
  sim->SetWritesFail(false);
  // The clock moves on by kReopenEveryMs before the next tick, which then reads error 3 again and
  // closes the window.
  clock.Advance(kReopenEveryMs);
  form->TimerTick();
  EXPECT_EQ(form->EntryNumbers(), std::vector<int>({3}));
  EXPECT_FALSE(program->exchange.LinkLostShown);
}

}  // namespace
}  // namespace orv
