// The program's real serial driver against the ecu-sim program on a pseudo-terminal: exchanges,
// the port search finding the ECU behind COM3 of the per-user ports folder, and an ECU or a line
// that goes away.

#include <gtest/gtest.h>

#include <QLabel>
#include <filesystem>
#include <memory>

#include "link/comdevice.h"
#include "link/exchange.h"
#include "link/tfindcomform.h"
#include "recorders.h"
#include "recording_linklost.h"
#include "sim_process.h"
#include "temp_dir.h"
#include "ui/commportdriver_qt.h"

namespace orv {
namespace {

using test::SimProcess;

// The simulator with the program's driver on its terminal and an exchange over it, set up as
// a port chosen by hand.
struct SimulatorLine {
  explicit SimulatorLine(const std::vector<std::string>& args) : sim(args) {
    if (!sim.Started()) return;
    device = sim.FirstLine();
    port = std::make_unique<TCommPortDriver>([this](int) { return std::filesystem::path(device); });
    port->SetPortAdr(1);
    port->SetBaudRateValue(38400);
    // Generous: these tests are about what arrives, not how fast, and may run on a busy machine.
    port->SetInputTimeout(50);
    port->PausePolling();
    connected = !device.empty() && port->Connect();
    exchange.SetPort(port.get());
    exchange.SetLinkLostView(&view);
  }
  bool Identify() {
    exchange.SetRequest(0x09, 0x80, 0x00, 0x00, 0x00);
    return exchange.ComSendReceive(6, 10, 0x09, 0, true);
  }

  SimProcess sim;
  std::string device;
  std::unique_ptr<TCommPortDriver> port;
  bool connected = false;
  RecordingMessageBoxes boxes;
  test::RecordingLinkLost view;
  Exchange exchange{boxes};
};

TEST(EndToEnd, ExchangeWithTheSimulatorProgram) {
  SimulatorLine line({});
  ASSERT_TRUE(line.connected);
  ASSERT_TRUE(line.Identify());
  EXPECT_EQ(line.exchange.D16(0), 520);
  // Assign the time counter to slot 0 and read a sample: 34 bytes after the echo.
  line.exchange.SetRequest(0x09, 0x85, 0x00, 0xB0, 0xF6);
  ASSERT_TRUE(line.exchange.ComSendReceive(6, 1, 0x09, 0, false));
  line.exchange.SetRequest(0x09, 0x84, 0x00, 0x00, 0x0F);
  EXPECT_TRUE(line.exchange.ComSendReceive(6, 34, 0x09, 0, false));
  EXPECT_TRUE(line.boxes.boxes.empty());
}

TEST(EndToEnd, PortSearchFindsTheSimulatorOnCom3) {
  SimProcess sim({});
  ASSERT_TRUE(sim.Started());
  const std::string device = sim.FirstLine();
  ASSERT_FALSE(device.empty());

  test::TempDir userDir;
  std::filesystem::create_directories(userDir.path() / "ports");
  // COM1 and COM2 point nowhere; COM3 is the simulator.
  std::filesystem::create_symlink(userDir.path() / "missing1", userDir.path() / "ports" / "com1");
  std::filesystem::create_symlink(userDir.path() / "missing2", userDir.path() / "ports" / "com2");
  std::filesystem::create_symlink(device, userDir.path() / "ports" / "com3");

  TCommPortDriver port([&](int n) { return ComDevicePath(userDir.path(), n); });
  port.SetInputTimeout(100);
  RecordingMessageBoxes boxes;
  std::vector<bool> keys;
  TFindCOMForm form(port, boxes, [&](bool on) { keys.push_back(on); });
  form.Scan();
  EXPECT_EQ(form.Result().foundPort, 3);
  EXPECT_EQ(form.findChild<QLabel*>("CommTextLabel3")->text(), "Connected to ECU");
  EXPECT_EQ(form.findChild<QLabel*>("CommTextLabel1")->text(), "Not existing.");
  EXPECT_EQ(form.findChild<QLabel*>("CommTextLabel4")->text(), "Not tested.");
  EXPECT_EQ(keys, std::vector<bool>{true});
  EXPECT_TRUE(port.Connected());
}

// After one answer the ECU falls silent (the simulator's vanish switch) or the line goes with
// it (the terminal closes, as when the adapter is pulled out). Either way nothing hangs and no
// box is shown: the link-lost window opens once, with the reason of each.
TEST(EndToEnd, VanishingEcuAndVanishingLine) {
  struct Case {
    const char* option;
    const char* text;
  };
  const Case cases[] = {
      {"--vanish-after", "Connection to ECU lost, please check cables and wires!"},
      {"--hang-up-after", "Fails to transfer data to electronic block."}};
  for (const Case& c : cases) {
    SimulatorLine line({c.option, "1"});
    ASSERT_TRUE(line.connected) << c.option;
    ASSERT_TRUE(line.Identify()) << c.option;
    for (int i = 0; i < 3; ++i)
      EXPECT_FALSE(line.Identify()) << c.option;
    EXPECT_EQ(line.view.shown, std::vector<std::string>{c.text}) << c.option;
    EXPECT_TRUE(line.boxes.boxes.empty()) << c.option;
  }
}

}  // namespace
}  // namespace orv
