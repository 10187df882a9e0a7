/*
 * Tests the rules of the base PortDriver through FakeDriver, which only records whether it is
 * connected, the first-byte wait handed to ReadReply, and how often the line-settings and polling
 * hooks fire. Setters clamp their values, some of them refuse changes while the driver is
 * connected, and the hooks fire only while it is connected. The ComDevice test checks how
 * ComDevicePath turns a COM number into a device path, preferring an entry named comN in a given
 * directory.
 */
#include "link/portdriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "link/comdevice.h"
#include "temp_dir.h"

namespace orv {
namespace {

// Only the property rules are under test: the driver is "connected" when told so and counts
// the notifications the concrete drivers act on.
class FakeDriver : public PortDriver {
 public:
  bool Connect() override { return connected = true; }
  bool Disconnect() override {
    const bool was = connected;
    connected = false;
    return was;
  }
  bool Connected() const override { return connected; }
  std::uint32_t SendData(const std::uint8_t*, std::uint32_t) override { return 0; }
  std::uint32_t ReadReply(std::uint8_t*, std::uint32_t, std::uint32_t firstByteMs) override {
    lastFirstByteMs = firstByteMs;
    return 0;
  }

  bool connected = false;
  int lineChanges = 0;
  int pollingChanges = 0;
  std::uint32_t lastFirstByteMs = 0;

 protected:
  void LineSettingsChanged() override { ++lineChanges; }
  void PollingDelayChanged() override { ++pollingChanges; }
};

TEST(PortDriver, QueueSizesAreClampedAndFixedWhileConnected) {
  struct Case {
    std::uint32_t asked;
    std::uint32_t kept;
  };
  // Sizes below 128 are raised to 128 (0 included) and sizes above 8192 are cut to 8192; values in
  // between are kept.
  const Case cases[] = {{100, 128},   {0, 128},     {128, 128},
                        {1000, 1000}, {8192, 8192}, {10000, 8192}};
  for (const auto& c : cases) {
    FakeDriver d;
    d.SetOutBufSize(c.asked);
    d.SetInBufSize(c.asked);
    EXPECT_EQ(d.OutBufSize(), c.kept) << c.asked;
    EXPECT_EQ(d.InBufSize(), c.kept) << c.asked;
  }
  FakeDriver d;
  d.Connect();
  d.SetOutBufSize(128);
  d.SetInBufSize(128);
  // While connected both setters are ignored, so the sizes stay at the 2048 they had.
  EXPECT_EQ(d.OutBufSize(), 2048u);
  EXPECT_EQ(d.InBufSize(), 2048u);
}

TEST(PortDriver, PollingDelayHasAFloorAndRestartsTheTimerOnlyWhenConnected) {
  struct Case {
    std::uint16_t asked;
    std::uint16_t kept;
  };
  // The delay has a floor of 5: 0, 1 and 4 all become 5, and none of them fires the hook while the
  // driver is disconnected.
  for (const Case c : {Case{0, 5}, Case{1, 5}, Case{4, 5}, Case{5, 5}, Case{250, 250}}) {
    FakeDriver d;
    d.SetPollingDelay(c.asked);
    EXPECT_EQ(d.PollingDelay(), c.kept) << c.asked;
    EXPECT_EQ(d.pollingChanges, 0);
  }
  FakeDriver d;
  d.Connect();
  d.SetPollingDelay(1);
  EXPECT_EQ(d.PollingDelay(), 5);
  EXPECT_EQ(d.pollingChanges, 1);
}

// The rate is stored either way, but it is pushed to the line through LineSettingsChanged only
// while connected.
TEST(PortDriver, BaudRateIsReappliedOnlyWhenConnected) {
  FakeDriver d;
  EXPECT_EQ(d.BaudRateValue(), 9600u);
  d.SetBaudRateValue(38400);
  EXPECT_EQ(d.BaudRateValue(), 38400u);
  EXPECT_EQ(d.lineChanges, 0);
  d.Connect();
  d.SetBaudRateValue(19200);
  EXPECT_EQ(d.BaudRateValue(), 19200u);
  EXPECT_EQ(d.lineChanges, 1);
}

TEST(PortDriver, PortNumberNamesThePort) {
  struct Case {
    int port;
    int keptPort;
    const char* name;
  };
  // Numbers 1 to 16 are kept and named \\.\COMn; 17 and -1 are refused, leaving the port at 2; 0
  // is kept but the name stays COM2.
  const Case cases[] = {
      {1, 1, "\\\\.\\COM1"},    {12, 12, "\\\\.\\COM12"},
      {16, 16, "\\\\.\\COM16"}, {0, 0, "\\\\.\\COM2"},  // a custom port keeps the name it had
      {17, 2, "\\\\.\\COM2"},   {-1, 2, "\\\\.\\COM2"},
  };
  for (const auto& c : cases) {
    FakeDriver d;
    d.SetPortAdr(c.port);
    EXPECT_EQ(d.Port(), c.keptPort) << c.port;
    EXPECT_EQ(d.PortName(), c.name) << c.port;
  }
}

TEST(PortDriver, PortCannotChangeWhileConnected) {
  FakeDriver d;
  d.SetPortAdr(3);
  d.Connect();
  d.SetPortAdr(5);
  EXPECT_EQ(d.Port(), 3);
  EXPECT_EQ(d.PortName(), "\\\\.\\COM3");
  d.Disconnect();
  d.SetPortAdr(5);
  EXPECT_EQ(d.Port(), 5);
}

// Pauses count up and resumes count down; polling runs again only when the count falls back below
// one, not at the first resume.
TEST(PortDriver, PollingRunsOnlyWhileThePauseCounterIsBelowOne) {
  FakeDriver d;
  EXPECT_TRUE(d.PollingActive());
  d.PausePolling();
  d.PausePolling();
  EXPECT_EQ(d.PauseCount(), 2);
  EXPECT_FALSE(d.PollingActive());
  d.ContinuePolling();
  EXPECT_FALSE(d.PollingActive());
  d.ContinuePolling();
  EXPECT_TRUE(d.PollingActive());
}

TEST(PortDriver, ReadDataWaitsTheInputTimeoutForTheFirstByte) {
  FakeDriver d;
  // ReadData hands ReadReply the input timeout as its first-byte wait.
  d.SetInputTimeout(37);
  std::uint8_t b[4];
  d.ReadData(b, 4);
  EXPECT_EQ(d.lastFirstByteMs, 37u);
}

TEST(ComDevice, UserLinkWinsOverTheBuiltInPort) {
  test::TempDir dir;
  const auto ports = dir.path() / "ports";
  std::filesystem::create_directories(ports);
  std::filesystem::create_symlink("/dev/null", ports / "com3");
  std::filesystem::create_symlink(dir.path() / "nowhere", ports / "com4");  // dangling
  std::ofstream(ports / "com5") << "";
  std::filesystem::create_directories(ports / "COM6");  // other spelling: not a link for COM6

  struct Case {
    int port;
    std::filesystem::path device;
  };
  // An entry named comN in the directory wins whether it links to a device, dangles or is a plain
  // file; the upper-case COM6 is not matched, so COM6 falls back to /dev/ttyS5, that is ttyS(n -
  // 1); numbers outside 1 to 16 give an empty path.
  const Case cases[] = {
      {1, "/dev/ttyS0"},
      {2, "/dev/ttyS1"},
      {3, ports / "com3"},
      {4, ports / "com4"},
      {5, ports / "com5"},
      {6, "/dev/ttyS5"},
      {16, "/dev/ttyS15"},
      {0, {}},
      {-1, {}},
      {17, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ComDevicePath(dir.path(), c.port), c.device) << c.port;
  }
  // With no directory, or a directory that does not exist, only the built-in ttyS device is given.
  EXPECT_EQ(ComDevicePath({}, 3), "/dev/ttyS2");
  EXPECT_EQ(ComDevicePath(dir.path() / "missing", 1), "/dev/ttyS0");
}

}  // namespace
}  // namespace orv
