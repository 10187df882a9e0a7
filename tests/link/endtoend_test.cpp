// The program's real serial driver against the ecu-sim program on a pseudo-terminal: an
// exchange, and the port search finding the ECU behind COM3 of the per-user ports folder.

#include <gtest/gtest.h>

#include <QLabel>
#include <filesystem>

#include "link/comdevice.h"
#include "link/commportdriver_qt.h"
#include "link/exchange.h"
#include "link/tfindcomform.h"
#include "sim_process.h"
#include "temp_dir.h"

namespace orv {
namespace {

using test::SimProcess;

TEST(EndToEnd, ExchangeWithTheSimulatorProgram) {
  SimProcess sim({});
  ASSERT_TRUE(sim.Started());
  const std::string device = sim.FirstLine();
  ASSERT_FALSE(device.empty());

  TCommPortDriver port([&](int) { return std::filesystem::path(device); });
  port.SetPortAdr(1);
  port.SetBaudRateValue(38400);
  port.SetInputTimeout(10);
  port.PausePolling();
  ASSERT_TRUE(port.Connect());
  RecordingMessageBoxes boxes;
  Exchange exchange(boxes);
  exchange.SetPort(&port);

  exchange.SetRequest(0x09, 0x80, 0x00, 0x00, 0x00);
  ASSERT_TRUE(exchange.ComSendReceive(6, 10, 0x09, 0, false));
  EXPECT_EQ(exchange.D16(0), 520);
  // Assign the time counter to slot 0 and read a sample: 34 bytes after the echo.
  exchange.SetRequest(0x09, 0x85, 0x00, 0xB0, 0xF6);
  ASSERT_TRUE(exchange.ComSendReceive(6, 1, 0x09, 0, false));
  exchange.SetRequest(0x09, 0x84, 0x00, 0x00, 0x0F);
  EXPECT_TRUE(exchange.ComSendReceive(6, 34, 0x09, 0, false));
  EXPECT_TRUE(boxes.boxes.empty());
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
  port.SetInputTimeout(10);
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

}  // namespace
}  // namespace orv

namespace orv {
namespace {

class CountingView final : public LinkLostView {
 public:
  void ShowLinkLost(const std::string& text) override { shown.push_back(text); }
  void CloseLinkLost() override {}
  std::vector<std::string> shown;
};

// After one answer the ECU falls silent (the simulator's vanish switch) or the line goes with
// it (the terminal closes, as when the adapter is pulled out). Either way nothing hangs: a silent
// ECU opens the link-lost window once; a vanished line shows the transfer box once per request.
TEST(EndToEnd, VanishingEcuAndVanishingLine) {
  struct Case {
    const char* option;
    std::size_t windows;
    std::size_t boxesAfterThree;
  };
  for (const Case& c : {Case{"--vanish-after", 1, 0}, Case{"--hang-up-after", 0, 3}}) {
    SimProcess sim({c.option, "1"});
    ASSERT_TRUE(sim.Started());
    const std::string device = sim.FirstLine();
    ASSERT_FALSE(device.empty());
    TCommPortDriver port([&](int) { return std::filesystem::path(device); });
    port.SetPortAdr(1);
    port.SetBaudRateValue(38400);
    port.SetInputTimeout(10);
    port.PausePolling();
    ASSERT_TRUE(port.Connect());
    RecordingMessageBoxes boxes;
    CountingView view;
    Exchange exchange(boxes);
    exchange.SetPort(&port);
    exchange.SetLinkLostView(&view);
    exchange.SetRequest(0x09, 0x80, 0x00, 0x00, 0x00);
    ASSERT_TRUE(exchange.ComSendReceive(6, 10, 0x09, 0, true)) << c.option;
    for (int i = 0; i < 3; ++i) {
      exchange.SetRequest(0x09, 0x80, 0x00, 0x00, 0x00);
      EXPECT_FALSE(exchange.ComSendReceive(6, 10, 0x09, 0, true)) << c.option;
    }
    EXPECT_EQ(view.shown.size(), c.windows) << c.option;
    if (c.windows > 0)
      EXPECT_EQ(view.shown[0], "Connection to ECU lost, please check cables and wires!");
    EXPECT_EQ(boxes.boxes.size(), c.boxesAfterThree) << c.option;
  }
}

}  // namespace
}  // namespace orv
