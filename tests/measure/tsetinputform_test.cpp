// The data input setup against the simulated ECU: what its lists hold, which channel rows it
// shows, what OK keeps, how the track bar and the port list act at once, and how Cancel brings
// the previous link back. Without an answer from the ECU the channel section stays away.

#include "measure/tsetinputform.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <memory>
#include <vector>

#include "ecu/ecu_fixture.h"
#include "link/fake_port_list.h"
#include "link/portselect.h"
#include "lists/paramlist.h"

namespace orv {
namespace {

// Builds on the ECU fixture so that each test starts with the port selection on COM1 and with the
// user's list for block version 520 already saved. A form opened with Open finds both in place.
class TSetInputFormTest : public test::EcuFixture {
 protected:
  TSetInputFormTest() {
    program->settings.portSelection = 2;  // COM1, where the ECU hangs
    // The list has to be saved before any form opens, because the dialog's channel lists show
    // exactly these five parameters.
    WriteUserList();
  }

  // The user's list for the simulated ECU (block version 520).
  void WriteUserList() {
    ParamList list;
    list.key = 0x5A17C3E1;
    list.blockVersion = 520;
    const char* names[][2] = {{"Engine speed", "n"},
                              {"Boost pressure", "p2"},
                              {"Coolant \xB0"
                               "C",
                               "T1"},
                              {"Rack", "R"},
                              {"Load", "L"}};
    // Each name and label pair becomes one parameter, and the channel lists later show it as "name
    // (label)", with two spaces before the bracket.
    for (const auto& [name, label] : names) {
      TDataClass p;
      p.Name = name;
      p.Label = label;
      list.params.push_back(p);
    }
    // The slots cycle through 0, 1, 2, 3, 4, 0 and so on. Slot 3 therefore holds 3 and slot 14
    // holds 14 % 5 = 4, which is what ShowsTheListsAndTheSettingsInForce expects from ComboBox5
    // and ComboBox16.
    for (std::size_t i = 0; i < kListSlots; ++i)
      list.SlotParam[i] = static_cast<std::int32_t>(i % 5);
    // If the save fails, the fatal assertion ends this helper and marks the test failed, so no
    // test runs against a missing list.
    ASSERT_TRUE(SaveLst(list, program->folders, boxes));
  }

  // What the main window's port selection does with a serial port, remembering each call.
  std::function<void()> SelectComPort() {
    // The selection is recorded before anything is checked, so calls that open nothing still show
    // up in applied.
    return [this] {
      applied.push_back(program->settings.portSelection);
      const int selection = program->settings.portSelection;
      // Selections 0 and 1 are "Network" and "Autodetect COM", and a program without a port has
      // nothing to reopen. In these cases only the call is recorded.
      if (selection < 2 || !program->port) return;
      program->port->Disconnect();
      // The item index minus two is the zero-based COM index: selection 6 is COM5, passed as 4,
      // and selection 3 is COM2, passed as 1. The result of the open is ignored here.
      SetCommPort(*program->port, selection - 2, program->settings.inputTimeoutMs, boxes,
                  [](bool) {});
    };
  }

  // Showing the form runs its show handling, which asks the ECU once. Tests read the dialog
  // straight after this call.
  std::unique_ptr<TSetInputForm> Open() {
    auto form = std::make_unique<TSetInputForm>(*program, SelectComPort());
    form->show();
    return form;
  }

  static QStringList Items(QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
      items << list->itemText(i);
    return items;
  }
  // Row i pairs Label(i+6) with ComboBox(i+2), so row 0 is Label6 with ComboBox2 and row 14 is
  // Label20 with ComboBox16. A label and list that differ in visibility fail the test at that row.
  static std::vector<bool> RowsShown(TSetInputForm& form) {
    std::vector<bool> shown;
    for (int i = 0; i < 15; ++i) {
      auto* label = test::Find<QLabel>(&form, QString("Label%1").arg(i + 6).toLatin1());
      auto* list = test::Find<QComboBox>(&form, QString("ComboBox%1").arg(i + 2).toLatin1());
      EXPECT_EQ(label->isVisible(), list->isVisible()) << i;
      shown.push_back(list->isVisible());
    }
    return shown;
  }
  // The group must hold exactly two radio buttons. QList::value returns null for an index out of
  // range instead of reading past the end.
  static QRadioButton* Radio(TSetInputForm& form, const char* group, int i) {
    const auto radios = test::Find<QGroupBox>(&form, group)->findChildren<QRadioButton*>();
    EXPECT_EQ(radios.size(), 2);
    return radios.value(i);
  }
  // Counts the requests sent to the simulated ECU whose second byte is 0x80. Requests shorter than
  // two bytes are skipped.
  int IdentRequests() const {
    int n = 0;
    for (const auto& r : sim->Requests())
      n += r.size() >= 2 && r[1] == 0x80;
    return n;
  }

  std::vector<int> applied;  // portSelection at each SelectCOMPort
};

TEST_F(TSetInputFormTest, ShowsTheListsAndTheSettingsInForce) {
  program->settings.sampleRateIndex = 7;
  program->settings.logLimitIndex = 3;
  program->settings.units = 1;
  program->settings.fileNaming = 1;
  program->settings.inputTimeoutMs = 40;
  // With these settings, sample rate index 7 should show "500", limit index 3 should show "5
  // min.", and the track bar should start at 40.
  auto form = Open();
  form->FormShow();  // already ran at show; must not ask the ECU again

  EXPECT_EQ(form->windowTitle(), "Data input parameters");
  auto* comm = test::Find<QComboBox>(form.get(), "CommSelect");
  const QStringList ports = Items(comm);
  // There are fourteen items: "Network", "Autodetect COM", then COM1 to COM12, so item n from 2 on
  // is COM(n-1).
  ASSERT_EQ(ports.size(), 14);
  EXPECT_EQ(ports.front(), "Network");
  EXPECT_EQ(ports[1], "Autodetect COM");
  EXPECT_EQ(ports[2], "COM1");
  EXPECT_EQ(ports.back(), "COM12");
  // Index 2 is the selection set in the fixture's constructor.
  EXPECT_EQ(comm->currentIndex(), 2);
  EXPECT_EQ(Items(test::Find<QComboBox>(form.get(), "TimeLimitSelect")),
            QStringList({"Unlimited", "1 min.", "2 min.", "5 min.", "10 min.", "15 min.", "20 min.",
                         "30 min.", "60 min."}));
  EXPECT_EQ(test::Find<QComboBox>(form.get(), "TimeLimitSelect")->currentIndex(), 3);
  auto* rates = test::Find<QComboBox>(form.get(), "TimeSelect");
  EXPECT_EQ(rates->count(), 11);
  EXPECT_EQ(rates->currentText(), "500");
  EXPECT_EQ(test::Find<QSlider>(form.get(), "DelayTrackBar")->value(), 40);
  EXPECT_EQ(test::Find<QLabel>(form.get(), "DelayLabel")->text(), "40ms ");
  EXPECT_EQ(test::Find<QLabel>(form.get(), "Label4")->text(), "10");
  EXPECT_EQ(test::Find<QLabel>(form.get(), "Label21")->text(), "300");
  EXPECT_TRUE(Radio(*form, "MeasureGroup", 1)->isChecked());
  EXPECT_EQ(Radio(*form, "MeasureGroup", 1)->text(), "American");
  EXPECT_TRUE(Radio(*form, "FileSaveGroup", 1)->isChecked());
  // Row 14 uses Label20, so the last row names channel 15.
  EXPECT_EQ(test::Find<QLabel>(form.get(), "Label20")->text(), "Channel #15");

  auto* first = test::Find<QComboBox>(form.get(), "ComboBox2");
  EXPECT_EQ(Items(first),
            QStringList({"Engine speed  (n)", "Boost pressure  (p2)",
                         QString::fromUtf8("Coolant \u00B0C  (T1)"), "Rack  (R)", "Load  (L)"}));
  EXPECT_EQ(first->currentIndex(), 0);
  // ComboBox5 is row 3, which shows slot 3 of the saved list, and slot 3 holds 3.
  EXPECT_EQ(test::Find<QComboBox>(form.get(), "ComboBox5")->currentIndex(), 3);
  EXPECT_EQ(test::Find<QComboBox>(form.get(), "ComboBox16")->currentIndex(), 4);
  EXPECT_EQ(RowsShown(*form), std::vector<bool>(15, true));

  // Showing applies nothing: no port selection, no time-out on the open port.
  EXPECT_TRUE(applied.empty());
  // The open port keeps the fixture's time-out of 10, although the setting says 40.
  EXPECT_EQ(sim->InputTimeout(), 10u);
  // Only one request went out even though FormShow ran twice, once at show and once by hand.
  EXPECT_EQ(IdentRequests(), 1);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(TSetInputFormTest, EachPortNamesItsDeviceInItsToolTip) {
  const char* byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A9A1-if00-port0";
  auto list = std::make_unique<test::FakePortList>();
  list->ports = {test::FakePortList::Placeholder("/dev/ttyS0"),
                 test::FakePortList::Adapter("/dev/ttyUSB0", byId, "FT232R USB UART")};
  // The fake list holds a placeholder serial port and one USB adapter reached through its by-id
  // path.
  program->comPorts.SetList(std::move(list));
  auto form = Open();

  // Seen for the first time, the adapter got the lowest free number, COM1.
  std::error_code ec;
  // With an error code, read_symlink returns an empty path on failure, so a missing link fails the
  // comparison instead of throwing.
  EXPECT_EQ(std::filesystem::read_symlink(program->folders.userDir / "ports" / "com1", ec), byId);
  auto* comm = test::Find<QComboBox>(form.get(), "CommSelect");
  auto tip = [&](int item) { return comm->itemData(item, Qt::ToolTipRole).toString(); };
  // "Network" and "Autodetect COM" name no device and carry no tip.
  EXPECT_EQ(tip(0), "");
  EXPECT_EQ(tip(1), "");
  EXPECT_EQ(tip(2), "FT232R USB UART (/dev/ttyUSB0)");
  for (int item = 3; item < comm->count(); ++item)
    EXPECT_EQ(tip(item), "No device.") << item;
  EXPECT_EQ(Items(comm)[2], "COM1");
  // The closed list names the device of the port chosen.
  EXPECT_EQ(comm->toolTip(), "FT232R USB UART (/dev/ttyUSB0)");
  // Changing the selection updates the closed list's tip as well.
  comm->setCurrentIndex(0);
  EXPECT_EQ(comm->toolTip(), "");
}

TEST_F(TSetInputFormTest, ThreeChannelsShowThreeRowsAndOkKeepsThreeChoices) {
  auto form = Open();
  // The count list is one-based by index, so index 2 means three channels; an index of 3 later
  // stands for four.
  test::Find<QComboBox>(form.get(), "ChanNumberBox")->setCurrentIndex(2);
  std::vector<bool> three(15, false);
  three[0] = three[1] = three[2] = true;
  EXPECT_EQ(RowsShown(*form), three);

  test::Find<QComboBox>(form.get(), "ComboBox2")->setCurrentIndex(4);
  test::Find<QComboBox>(form.get(), "ComboBox3")->setCurrentIndex(2);
  test::Find<QComboBox>(form.get(), "ComboBox4")->setCurrentIndex(0);
  // A hidden row's list is not the user's choice.
  test::Find<QComboBox>(form.get(), "ComboBox5")->setCurrentIndex(0);
  test::Find<QComboBox>(form.get(), "TimeSelect")->setCurrentIndex(1);
  Radio(*form, "MeasureGroup", 1)->setChecked(true);
  // OK stores the three visible rows. Slots past the channel count keep their saved values, so
  // slot 3 must still be 3.
  test::Find<QPushButton>(form.get(), "SetInputOK")->click();

  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(program->settings.channelCount, 3);
  EXPECT_EQ(program->settings.sampleRateIndex, 1);
  EXPECT_EQ(program->settings.units, 1);
  const auto& chosen = program->paramList.SlotParam;
  EXPECT_EQ(chosen[0], 4);
  EXPECT_EQ(chosen[1], 2);
  EXPECT_EQ(chosen[2], 0);
  EXPECT_EQ(chosen[3], 3);
  // Slot 0 now points at parameter 4, "Load", and the channel list follows the new slots.
  EXPECT_EQ(program->paramList.channels[0].Name, "Load");

  ParamList saved;
  // Reading the file back proves that OK also saved the slot choices to disk, not just to memory.
  ASSERT_EQ(ReadLstFile(UserListPath(program->folders, 520), saved, 3, boxes), LstRead::Loaded);
  EXPECT_EQ(saved.SlotParam, chosen);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(TSetInputFormTest, TrackBarAppliesTheTimeOutAtOnceAndCancelKeepsIt) {
  // Each button runs on fresh settings and time-outs. Both must end with the same values, because
  // the track bar applies its value before either button is pressed.
  for (const char* button : {"SetInputOK", "SetInputCancel"}) {
    program->settings.inputTimeoutMs = 10;
    sim->SetInputTimeout(10);
    // The output time-out is zeroed so that the 60 checked below can only come from the track bar,
    // which sets it to half the input time-out.
    sim->SetOutputTimeout(0);
    auto form = Open();
    test::Find<QSlider>(form.get(), "DelayTrackBar")->setValue(120);
    EXPECT_EQ(test::Find<QLabel>(form.get(), "DelayLabel")->text(), "120ms ") << button;
    EXPECT_EQ(program->settings.inputTimeoutMs, 120) << button;
    EXPECT_EQ(sim->InputTimeout(), 120u) << button;
    EXPECT_EQ(sim->OutputTimeout(), 60u) << button;

    test::Find<QPushButton>(form.get(), button)->click();
    EXPECT_EQ(program->settings.inputTimeoutMs, 120) << button;
    EXPECT_EQ(sim->InputTimeout(), 120u) << button;
    EXPECT_EQ(sim->OutputTimeout(), 60u) << button;
  }
}

TEST_F(TSetInputFormTest, TrackBarSnapsToStepsOfTen) {
  auto form = Open();
  auto* bar = test::Find<QSlider>(form.get(), "DelayTrackBar");
  // 137 snaps to the nearest multiple of ten, 140, and the output time-out becomes 70, half of
  // that.
  bar->setValue(137);
  EXPECT_EQ(bar->value(), 140);
  EXPECT_EQ(test::Find<QLabel>(form.get(), "DelayLabel")->text(), "140ms ");
  EXPECT_EQ(sim->InputTimeout(), 140u);
  EXPECT_EQ(sim->OutputTimeout(), 70u);
}

TEST_F(TSetInputFormTest, CancelAfterAPortChangeReopensThePortInForceAtShow) {
  sim->Disconnect();
  // Only COM2 and COM5 exist in the simulation, and the ECU answers on COM2.
  sim->SetExistingPorts({2, 5});
  sim->SetEcuPort(2);
  program->settings.portSelection = 3;  // COM2
  // The link is opened on COM2 by hand, with zero-based index 1, to match selection 3 before the
  // form is shown.
  ASSERT_TRUE(SetCommPort(*sim, 1, 10, boxes, [](bool) {}));

  auto form = Open();
  auto* comm = test::Find<QComboBox>(form.get(), "CommSelect");
  comm->setCurrentIndex(6);  // COM5, applied at once
  EXPECT_EQ(program->settings.portSelection, 6);
  EXPECT_EQ(applied, std::vector<int>({6}));
  EXPECT_EQ(sim->Port(), 5);
  EXPECT_TRUE(sim->Connected());

  // Cancel calls the port selection again with the selection in force at show, 3, which reopens
  // COM2. That second call is why applied holds two entries.
  test::Find<QPushButton>(form.get(), "SetInputCancel")->click();
  EXPECT_EQ(form->result(), QDialog::Rejected);
  EXPECT_EQ(program->settings.portSelection, 3);
  EXPECT_EQ(applied, std::vector<int>({6, 3}));
  EXPECT_EQ(sim->Port(), 2);
  EXPECT_TRUE(sim->Connected());
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(TSetInputFormTest, CancelWithTheSamePortLeavesTheLinkAlone) {
  auto form = Open();
  // Neither change is applied before OK, so Cancel has nothing to undo apart from the port.
  test::Find<QComboBox>(form.get(), "TimeSelect")->setCurrentIndex(9);
  test::Find<QComboBox>(form.get(), "ChanNumberBox")->setCurrentIndex(0);
  const Settings before = program->settings;
  const ParamList listBefore = program->paramList;
  test::Find<QPushButton>(form.get(), "SetInputCancel")->click();
  // The port never changed, so Cancel makes no call and the link stays open.
  EXPECT_TRUE(applied.empty());
  EXPECT_TRUE(sim->Connected());
  EXPECT_EQ(program->settings, before);
  EXPECT_EQ(program->paramList, listBefore);
}

TEST_F(TSetInputFormTest, EnterIsOkAndEscIsCancel) {
  {
    auto form = Open();
    test::Find<QComboBox>(form.get(), "TimeLimitSelect")->setCurrentIndex(8);
    // Escape rejects the dialog, and the limit chosen on the list is dropped.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(program->settings.logLimitIndex, 0);
  }
  {
    auto form = Open();
    auto* limit = test::Find<QComboBox>(form.get(), "TimeLimitSelect");
    limit->setCurrentIndex(8);
    limit->setFocus();
    // Return on a focused combo box reaches the dialog's default button, OK, which keeps limit
    // index 8.
    QTest::keyClick(limit, Qt::Key_Return);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(program->settings.logLimitIndex, 8);
  }
}

TEST_F(TSetInputFormTest, WithoutAnAnswerTheChannelSectionStaysAwayAndOkKeepsTheChannels) {
  enum How { NeverOpened, Silent, NoPort };
  const struct {
    const char* what;
    How how;
  } cases[] = {{"port never opened", NeverOpened}, {"ECU silent", Silent}, {"no port", NoPort}};
  // NoPort runs last because it sets sim to null, and the other two cases still use sim.
  for (const auto& c : cases) {
    if (c.how == NoPort) {
      program->exchange.SetPort(nullptr);
      program->port.reset();
      sim = nullptr;
    } else if (c.how == NeverOpened) {
      // The port named at start is not there: the exchange has never had it open.
      sim->Disconnect();
      program->exchange.SetPort(sim);
    } else {
      // The port dropped in the NeverOpened case is reconnected, and then the ECU drops every
      // reply.
      ASSERT_TRUE(sim->Connect());
      sim::Faults silent;
      silent.dropReplies = true;
      ecu.SetFaults(silent);
    }
    boxes.boxes.clear();
    program->settings = DefaultSettings();
    // Seven channels that differ from the default let the test check that OK keeps a count the
    // hidden section cannot change.
    program->settings.channelCount = 7;
    const ParamList listBefore = program->paramList;
    const auto listFile = UserListPath(program->folders, 520);
    // The file's write time is compared after OK to prove the list file was not rewritten.
    const auto fileTime = std::filesystem::last_write_time(listFile);

    auto form = Open();
    // One box, the dialog's: the exchange does not add its own "cannot transfer" box.
    ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes.boxes.back().body,
              "There is no communication with ECU, check COM port number, cables or wires.")
        << c.what;
    EXPECT_EQ(boxes.boxes.back().caption, "Data read error.") << c.what;
    EXPECT_EQ(boxes.boxes.back().style, MsgStyle::Error) << c.what;
    EXPECT_FALSE(test::Find<QComboBox>(form.get(), "ChanNumberBox")->isVisible()) << c.what;
    EXPECT_FALSE(test::Find<QLabel>(form.get(), "Label5")->isVisible()) << c.what;
    // With the count hidden, every channel row is hidden too.
    EXPECT_EQ(RowsShown(*form), std::vector<bool>(15, false)) << c.what;

    // The rest of the dialog works as ever.
    test::Find<QComboBox>(form.get(), "TimeSelect")->setCurrentIndex(10);
    test::Find<QSlider>(form.get(), "DelayTrackBar")->setValue(200);
    Radio(*form, "FileSaveGroup", 1)->setChecked(true);
    test::Find<QPushButton>(form.get(), "SetInputOK")->click();
    EXPECT_EQ(form->result(), QDialog::Accepted) << c.what;
    EXPECT_EQ(program->settings.sampleRateIndex, 10) << c.what;
    EXPECT_EQ(program->settings.inputTimeoutMs, 200) << c.what;
    EXPECT_EQ(program->settings.fileNaming, 1) << c.what;
    // The channel count and the parameter list are left untouched because their section never
    // appeared.
    EXPECT_EQ(program->settings.channelCount, 7) << c.what;
    EXPECT_EQ(program->paramList, listBefore) << c.what;
    EXPECT_EQ(std::filesystem::last_write_time(listFile), fileTime) << c.what;
  }
}

TEST_F(TSetInputFormTest, ChoosingThePortWhereTheEcuAnswersShowsItsChannels) {
  // Started on COM2, where nothing is; the ECU hangs on COM1.
  sim->Disconnect();
  program->exchange.SetPort(sim);
  // Selection 3 is COM2, where nothing answers, so showing the form raises the one error box.
  program->settings.portSelection = 3;
  program->settings.channelCount = 4;
  auto form = Open();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(RowsShown(*form), std::vector<bool>(15, false));

  // A port that does not exist either: its own box only, and still no channels.
  auto* comm = test::Find<QComboBox>(form.get(), "CommSelect");
  // COM3 does not exist, so the port selection adds its own box. The channel section stays hidden
  // because the ECU still has not answered.
  comm->setCurrentIndex(4);  // COM3
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes.back().body, "Port COM3 does not exist or is already used.");
  EXPECT_EQ(RowsShown(*form), std::vector<bool>(15, false));

  // The ECU's port: its channels appear at once, without a box, and OK keeps them.
  comm->setCurrentIndex(2);  // COM1
  // Opening COM1 adds no box, because the ECU answers there and its channels appear.
  EXPECT_EQ(boxes.boxes.size(), 2u);
  auto* count = test::Find<QComboBox>(form.get(), "ChanNumberBox");
  EXPECT_TRUE(count->isVisible());
  EXPECT_TRUE(test::Find<QLabel>(form.get(), "Label5")->isVisible());
  // Index 3 stands for the four channels saved in the settings.
  EXPECT_EQ(count->currentIndex(), 3);
  std::vector<bool> four(15, false);
  std::fill_n(four.begin(), 4, true);
  EXPECT_EQ(RowsShown(*form), four);
  auto* second = test::Find<QComboBox>(form.get(), "ComboBox3");
  // The list offers the five parameters of the saved list.
  EXPECT_EQ(second->count(), 5);
  second->setCurrentIndex(4);
  test::Find<QPushButton>(form.get(), "SetInputOK")->click();
  EXPECT_EQ(program->settings.channelCount, 4);
  // OK keeps the four channels and the new slot 1 choice, parameter 4.
  EXPECT_EQ(program->paramList.SlotParam[1], 4);
}

}  // namespace
}  // namespace orv
