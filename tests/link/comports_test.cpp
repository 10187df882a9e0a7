// COM numbers for USB adapters: the lowest free number when an adapter is first seen, kept in
// any socket; the user's links are never touched; and what the port lists show for each number.

#include "link/comports.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "fake_port_list.h"
#include "temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::FakePortList;

// Stable by-id names of two adapters; A's sorts before B's, which decides their numbers below.
constexpr const char* kByIdA = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A9A1B2C3-if00-port0";
constexpr const char* kByIdB = "/dev/serial/by-id/usb-Prolific_PL2303-if00-port0";

// The temporary folder stands for the per-user folder, whose "ports" subfolder holds one comN link
// per number.
class ComNumbers : public ::testing::Test {
 protected:
  fs::path Link(int n) const { return dir.path() / "ports" / ("com" + std::to_string(n)); }
  std::string Target(int n) const {
    std::error_code ec;
    // The error_code overload gives an empty path when the link is missing, so Target is "" for a
    // number with no link.
    return fs::read_symlink(Link(n), ec).string();
  }
  // Makes a link the way a user would by hand, before any numbering runs.
  void UserLink(int n, const fs::path& to) {
    fs::create_directories(dir.path() / "ports");
    fs::create_symlink(to, Link(n));
  }

  test::TempDir dir;
};

TEST_F(ComNumbers, AdaptersKeepTheirNumbersInAnySocket) {
  std::vector<SerialPortEntry> present = {
      FakePortList::Adapter("/dev/ttyUSB0", kByIdB, "USB-Serial Controller"),
      FakePortList::Placeholder("/dev/ttyS0"),
      FakePortList::Adapter("/dev/ttyUSB1", kByIdA, "FT232R USB UART"),
  };
  // The placeholder ttyS0 has no hardware behind it, so COM1 is free; numbers go by name.
  EXPECT_EQ(NumberNewAdapters(dir.path(), present), (std::vector<int>{1, 2}));
  // A's by-id name sorts first, so it gets COM1 although its device file is ttyUSB1.
  EXPECT_EQ(Target(1), kByIdA);
  EXPECT_EQ(Target(2), kByIdB);

  // Unplugged, and plugged back the other way round: the device files have swapped.
  present = {
      FakePortList::Placeholder("/dev/ttyS0"),
      FakePortList::Adapter("/dev/ttyUSB0", kByIdA, "FT232R USB UART"),
      FakePortList::Adapter("/dev/ttyUSB1", kByIdB, "USB-Serial Controller"),
  };
  // Both adapters already have links to their stable names, so nothing new is numbered even though
  // the device files swapped.
  EXPECT_TRUE(NumberNewAdapters(dir.path(), present).empty());
  EXPECT_EQ(Target(1), kByIdA);
  EXPECT_EQ(Target(2), kByIdB);
  // The stored by-id name is resolved to whichever device file carries it now.
  EXPECT_EQ(DescribeComPort(dir.path(), present, 1).device, "/dev/ttyUSB0");
  EXPECT_EQ(DescribeComPort(dir.path(), present, 2).device, "/dev/ttyUSB1");
  EXPECT_EQ(DescribeComPort(dir.path(), present, 1).product, "FT232R USB UART");
  EXPECT_FALSE(DescribeComPort(dir.path(), present, 3).Present());

  // Only A is plugged in: B keeps COM2 while away, and a third adapter gets COM3.
  present = {FakePortList::Adapter("/dev/ttyACM0", "", "Arduino Uno"),
             FakePortList::Adapter("/dev/ttyUSB0", kByIdA)};
  // COM1 and COM2 stay taken, so the new adapter gets the lowest free number, 3.
  EXPECT_EQ(NumberNewAdapters(dir.path(), present), std::vector<int>{3});
  EXPECT_EQ(Target(2), kByIdB);
  EXPECT_EQ(Target(3), "/dev/ttyACM0");  // no stable name: known by its device file
  // The link stays, but its adapter is absent, so the port describes as not present.
  EXPECT_FALSE(DescribeComPort(dir.path(), present, 2).Present());
}

TEST_F(ComNumbers, LinksAlreadyThereAreKeptAndTaken) {
  UserLink(1, "/dev/ttyUSB9");          // the user's, to a device not plugged in
  UserLink(3, dir.path() / "nowhere");  // dangling
  UserLink(4, "/dev/ttyUSB0");          // the user's name for the adapter below
  const std::vector<SerialPortEntry> present = {
      FakePortList::BuiltIn("/dev/ttyS1"),  // COM2 is the machine's own port
      FakePortList::Adapter("/dev/ttyUSB0", kByIdA),
      FakePortList::Adapter("/dev/ttyUSB1", kByIdB),
  };
  // COM1 is the user's link, COM2 the built-in port, COM3 a dangling link that still counts as
  // taken, and COM4 already names A's device, so only B is new and gets COM5.
  EXPECT_EQ(NumberNewAdapters(dir.path(), present), std::vector<int>{5});
  EXPECT_EQ(Target(1), "/dev/ttyUSB9");
  EXPECT_EQ(Target(3), (dir.path() / "nowhere").string());
  EXPECT_EQ(Target(4), "/dev/ttyUSB0");
  EXPECT_EQ(Target(5), kByIdB);
  // The built-in port holds COM2 without any link being written.
  EXPECT_FALSE(fs::exists(fs::symlink_status(Link(2))));
  EXPECT_EQ(DescribeComPort(dir.path(), present, 2).device, "/dev/ttyS1");
  // COM4's link to ttyUSB0 is matched to the adapter on that device, giving its stable path.
  EXPECT_EQ(DescribeComPort(dir.path(), present, 4).stablePath, kByIdA);
}

TEST_F(ComNumbers, NoNumberWhenAllTwelveAreTaken) {
  for (int n = 1; n <= kNumberedComPorts; ++n)
    UserLink(n, "/dev/ttyUSB" + std::to_string(n + 20));
  const std::vector<SerialPortEntry> present = {FakePortList::Adapter("/dev/ttyUSB0", kByIdA)};
  EXPECT_TRUE(NumberNewAdapters(dir.path(), present).empty());
  // With all numbers taken no link past the last is made.
  EXPECT_FALSE(fs::exists(fs::symlink_status(Link(13))));
  // Without a per-user folder nothing is written anywhere.
  EXPECT_TRUE(NumberNewAdapters({}, present).empty());
}

TEST_F(ComNumbers, APseudoTerminalLinkNamesItsDevice) {
  std::ofstream(dir.path() / "pts7") << "";
  UserLink(1, dir.path() / "pts7");
  // A link to a device that is in no port list is described by its resolved path alone.
  const ComPortDevice d = DescribeComPort(dir.path(), {}, 1);
  EXPECT_EQ(d.device, fs::canonical(dir.path() / "pts7").string());
  EXPECT_TRUE(d.product.empty());
  // Numbers 0 and 17 lie outside the numbered range and never describe a device.
  EXPECT_FALSE(DescribeComPort(dir.path(), {}, 0).Present());
  EXPECT_FALSE(DescribeComPort(dir.path(), {}, 17).Present());
}

TEST(ComPortDeviceText, ProductAndDeviceOrNoDevice) {
  struct Case {
    ComPortDevice device;
    const char* text;
  };
  // Product and device give "product (device)"; a device alone gives just the device; with no
  // device the text is "No device." whatever the product says.
  const Case cases[] = {
      {{"/dev/ttyUSB0", kByIdA, "FT232R USB UART"}, "FT232R USB UART (/dev/ttyUSB0)"},
      {{"/dev/pts/3", "", ""}, "/dev/pts/3"},
      {{"", "", "stale"}, "No device."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ComPortDeviceText(c.device), c.text);
}

TEST(ComPorts, SurveyNumbersNewAdaptersAndDescribesTwelvePorts) {
  test::TempDir dir;
  auto list = std::make_unique<FakePortList>();
  // The raw pointer is kept before ownership moves into ComPorts, so the test can still fill in
  // the fake's ports.
  FakePortList* fake = list.get();
  fake->ports = {FakePortList::Adapter("/dev/ttyUSB0", kByIdA, "FT232R USB UART")};
  ComPorts ports;
  ports.SetList(std::move(list));
  const std::vector<ComPortDevice> devices = ports.Survey(dir.path());
  // One description per numbered port, present or not.
  ASSERT_EQ(devices.size(), 12u);
  EXPECT_EQ(ComPortDeviceText(devices[0]), "FT232R USB UART (/dev/ttyUSB0)");
  EXPECT_FALSE(devices[1].Present());

  // Without a list nothing is numbered.
  test::TempDir other;
  // A default ComPorts has no list, so its survey numbers nothing and creates no ports folder.
  EXPECT_FALSE(ComPorts{}.Survey(other.path())[0].Present());
  EXPECT_FALSE(fs::exists(other.path() / "ports"));
}

TEST(SerialPortKind, FromTheDeviceName) {
  struct Case {
    const char* name;
    bool onUsb;
    bool hardware;
    bool listed;
    SerialPortKind kind;
  };
  using K = SerialPortKind;
  // ttyACM counts as an adapter even off USB; ttyS is built-in only with hardware behind it and a
  // placeholder otherwise; ttySAC0 and rfcomm0 are not listed at all.
  const Case cases[] = {
      {"ttyUSB0", true, false, true, K::Adapter},    {"ttyACM3", false, false, true, K::Adapter},
      {"ttyXRUSB0", true, false, true, K::Adapter},  {"ttyS0", false, true, true, K::BuiltIn},
      {"ttyS4", false, false, true, K::Placeholder}, {"ttySAC0", false, true, false, K::Adapter},
      {"rfcomm0", false, false, false, K::Adapter},
  };
  for (const auto& c : cases) {
    SerialPortKind kind = K::Adapter;
    EXPECT_EQ(ClassifySerialPort(c.name, c.onUsb, c.hardware, kind), c.listed) << c.name;
    // The kind is only checked when the port is listed.
    if (c.listed) {
      EXPECT_EQ(kind, c.kind) << c.name;
    }
  }
}

TEST(StableSerialPath, TheFirstLinkToTheDevice) {
  test::TempDir dir;
  const fs::path device = dir.path() / "ttyUSB0";
  std::ofstream(device) << "";
  std::ofstream(dir.path() / "ttyUSB1") << "";
  const fs::path byId = dir.path() / "by-id";
  fs::create_directories(byId);
  fs::create_symlink("../ttyUSB0", byId / "usb-b");
  fs::create_symlink("../ttyUSB0", byId / "usb-a");
  fs::create_symlink("../ttyUSB1", byId / "usb-0");
  // Of the two links to ttyUSB0, usb-a sorts before usb-b; usb-0 sorts first but points at
  // ttyUSB1, so it is not taken.
  EXPECT_EQ(StableSerialPath(byId, device.string()), (byId / "usb-a").string());
  // A device no link points at gives an empty path, as does a by-id folder that does not exist.
  EXPECT_EQ(StableSerialPath(byId, (dir.path() / "ttyUSB2").string()), "");
  EXPECT_EQ(StableSerialPath(dir.path() / "none", device.string()), "");
}

}  // namespace
}  // namespace orv
