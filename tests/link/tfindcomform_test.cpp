/*
 * Tests for the port search window. Each test fills a PortBench with a kind of answer per port
 * number and builds a TFindCOMForm from the bench, a RecordingMessageBoxes and a callback that
 * takes a bool. It then calls Scan and checks the rows of labels through ExpectRows, along with
 * the values the callback got, the boxes shown and the port the bench is left connected to. The
 * last test also passes a survey function that describes the devices behind the ports. It checks
 * the device labels filled from that survey, and that Scan runs the survey again.
 */
#include "link/tfindcomform.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "app/gui_fixture.h"
#include "link/port_bench.h"
#include "recorders.h"

namespace orv {
namespace {

using test::Find;
using test::PortBench;
using Kind = PortBench::Kind;

// What one row of the form should show: whether its port name is enabled, whether its frame image
// is shown, and its result text.
struct Row {
  bool nameEnabled;
  bool frameShown;
  const char* text;
};

// Rows are found by object name with a 1-based suffix, so rows[0] is checked against CommLabel1,
// Image1 and CommTextLabel1. Only as many rows as given are checked. A failed ASSERT returns from
// this helper alone, and the test goes on.
void ExpectRows(TFindCOMForm& form, const std::vector<Row>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const QString n = QString::number(i + 1);
    auto* name = form.findChild<QLabel*>("CommLabel" + n);
    auto* frame = form.findChild<QLabel*>("Image" + n);
    auto* text = form.findChild<QLabel*>("CommTextLabel" + n);
    ASSERT_TRUE(name && frame && text) << i;
    EXPECT_EQ(name->text(), "COM" + n);
    EXPECT_EQ(name->isEnabled(), rows[i].nameEnabled) << i;
    // isHidden is used rather than isVisible because the form is never shown in these tests, and
    // isVisible stays false for any child of a window that is not shown.
    EXPECT_EQ(!frame->isHidden(), rows[i].frameShown) << i;
    EXPECT_EQ(text->text(), rows[i].text) << i;
  }
}

// Port 1 is missing, port 2 stays silent and port 3 answers. The search stops at port 3, so rows 4
// to 8 keep their first state.
TEST(FindCOMForm, EcuOnCom3IsFoundAndLaterPortsStayUntested) {
  PortBench port;
  port.ports = {{1, Kind::Missing}, {2, Kind::Silent}, {3, Kind::Answers}};
  RecordingMessageBoxes boxes;
  std::vector<bool> keys;
  TFindCOMForm form(port, boxes, [&](bool on) { keys.push_back(on); });
  EXPECT_EQ(form.windowTitle(), "Autodetect COM port.");
  // Before any Scan, all eight rows are disabled, have no frame, and read "Not tested.".
  ExpectRows(form, std::vector<Row>(8, {false, false, "Not tested."}));

  form.Scan();
  std::vector<Row> rows = {{true, true, "Not existing."},
                           {true, true, "Existing, but not connected to ECU."},
                           {true, true, "Connected to ECU"}};
  // Pads the three tested rows out to eight with the untested state.
  rows.resize(8, {false, false, "Not tested."});
  ExpectRows(form, rows);
  // The callback is called once per Scan, here with true because an ECU was found.
  EXPECT_EQ(keys, std::vector<bool>{true});
  EXPECT_TRUE(boxes.boxes.empty());
  // The bench stays open on the port where the ECU answered.
  EXPECT_TRUE(port.Connected());
  EXPECT_EQ(port.Port(), 3);
  EXPECT_EQ(Find<QWidget>(&form, "CloseFind")->property("text").toString(), "OK");
}

// No port answers, so all eight are tried. The callback gets false, and exactly one box is shown
// for the whole search rather than one per port.
TEST(FindCOMForm, NoAnswerAnywhereShowsEveryRowAndOneBox) {
  PortBench port;
  for (int n = 1; n <= 8; ++n)
    port.ports[n] = n <= 2 ? Kind::Silent : Kind::Missing;
  RecordingMessageBoxes boxes;
  std::vector<bool> keys;
  TFindCOMForm form(port, boxes, [&](bool on) { keys.push_back(on); });
  form.Scan();
  std::vector<Row> rows(2, {true, true, "Existing, but not connected to ECU."});
  rows.resize(8, {true, true, "Not existing."});
  ExpectRows(form, rows);
  EXPECT_EQ(keys, std::vector<bool>{false});
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].body, "There is no communication with ECU.");
  EXPECT_EQ(boxes.boxes[0].caption, "COM-port open error.");
  EXPECT_EQ(boxes.boxes[0].style, MsgStyle::Error);
}

// A port that exists but may not be opened gets its own row text. The remedy is shown as that
// row's tooltip and is joined to the single box's text after a newline.
TEST(FindCOMForm, APortRefusedToTheUserSaysSoAndTheBoxTellsTheRemedy) {
  PortBench port;
  port.ports = {{1, Kind::Denied}, {2, Kind::Silent}};
  RecordingMessageBoxes boxes;
  TFindCOMForm form(port, boxes, [](bool) {});
  form.Scan();
  std::vector<Row> rows = {{true, true, "Existing, but no permission to open."},
                           {true, true, "Existing, but not connected to ECU."}};
  // Ports that are not in the bench's map, here 3 to 8, read like missing ports.
  rows.resize(8, {true, true, "Not existing."});
  ExpectRows(form, rows);
  const QString remedy =
      "You have no permission to open /dev/ttyUSB0. Add your user to the group dialout (sudo "
      "usermod -aG dialout $USER), then log out and log in again.";
  EXPECT_EQ(Find<QLabel>(&form, "CommTextLabel1")->toolTip(), remedy);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(QString::fromStdString(boxes.boxes[0].body),
            "There is no communication with ECU.\n" + remedy);
}

// The survey returns 12 entries, more than the form has rows, and entry 0 belongs to row 1. An
// empty entry shows "No device." with no tooltip. An entry with only a path shows the path as both
// text and tip. An entry with a description shows "description (path)", with the second field as
// its tip. Each port name's tooltip repeats its device text.
TEST(FindCOMForm, EachRowNamesTheDeviceBehindItsPort) {
  PortBench port;
  port.ports = {{1, Kind::Answers}};
  RecordingMessageBoxes boxes;
  int surveys = 0;
  auto survey = [&] {
    ++surveys;
    // Entries left default-constructed are the empty ones that give "No device.".
    std::vector<ComPortDevice> devices(12);
    devices[0] = {"/dev/pts/4", "", ""};
    devices[2] = {"/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI-if00", "FT232R USB UART"};
    return devices;
  };
  TFindCOMForm form(
      port, boxes, [](bool) {}, survey);
  struct Case {
    int row;
    const char* text;
    const char* tip;
  };
  const Case cases[] = {{1, "/dev/pts/4", "/dev/pts/4"},
                        {2, "No device.", ""},
                        {3, "FT232R USB UART (/dev/ttyUSB0)", "/dev/serial/by-id/usb-FTDI-if00"}};
  for (const auto& c : cases) {
    const QString n = QString::number(c.row);
    auto* device = form.findChild<QLabel*>("CommDeviceLabel" + n);
    auto* name = form.findChild<QLabel*>("CommLabel" + n);
    ASSERT_TRUE(device && name) << c.row;
    EXPECT_EQ(device->text(), c.text) << c.row;
    EXPECT_EQ(device->toolTip(), c.tip) << c.row;
    EXPECT_EQ(name->toolTip(), c.text) << c.row;
  }
  // The search looks again, so an adapter plugged in meanwhile is numbered first.
  form.Scan();
  EXPECT_EQ(surveys, 2);
}

}  // namespace
}  // namespace orv
