// The program on "Network": every request goes through the shared block to the built orv-hub
// program, which exchanges it with the ecu-sim program on a pseudo-terminal. Each test has its
// own runtime folder and block, so these tests run beside any other.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include "app/gui_fixture.h"
#include "app/tmainform.h"
#include "ecu/ecucommands.h"
#include "ecusim/parameters.h"
#include "link/bridge_env.h"
#include "link/recording_linklost.h"
#include "measure/datalogfile.h"
#include "measure/sim_list.h"
#include "measure/tblockdataform.h"
#include "measure/tsetinputform.h"
#include "sim_process.h"
#include "step_until.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::SimProcess;

const std::string kTransferFailed = "Fails to transfer data to electronic block.";

class HubEndToEnd : public test::ProgramFixture {
 protected:
  HubEndToEnd() { program->bridge.SetBlockName(env.BlockName()); }
  ~HubEndToEnd() override { form.reset(); }

  // The simulated ECU on its terminal; true once it is there.
  bool StartEcu(const std::vector<std::string>& args = {}) {
    ecu = std::make_unique<SimProcess>(args);
    device = ecu->Started() ? ecu->FirstLine() : std::string();
    return !device.empty();
  }
  // The hub on the ECU's terminal; true once it says it is serving.
  bool StartHub(const std::string& inputTimeoutMs = "50") {
    hub = std::make_unique<SimProcess>(
        ORV_HUB_PATH, std::vector<std::string>{"--device", device, "--block", env.BlockName(),
                                               "--input-timeout", inputTimeoutMs});
    return hub->Started() && hub->FirstLine().starts_with("orv-hub: serving");
  }
  TMainForm& Form() {
    if (!form) {
      form = std::make_unique<TMainForm>(*program);
      // Generous: these tests are about what arrives, not how fast, and may run on a busy
      // machine.
      program->settings.inputTimeoutMs = 50;
    }
    return *form;
  }
  void ChooseNetwork() {
    TMainForm& main = Form();  // reads the settings store first
    program->settings.portSelection = 0;
    main.SelectCOMPort();
  }
  bool EcuCommandsOn() { return Form().findChild<QAction*>("BlockDataMenu")->isEnabled(); }
  std::optional<Identification> Identify() { return AskIdentification(program->exchange, true); }

  test::BridgeEnv env;
  std::unique_ptr<SimProcess> ecu;
  std::unique_ptr<SimProcess> hub;
  std::string device;
  std::unique_ptr<TMainForm> form;
};

TEST_F(HubEndToEnd, IdentificationComesThroughTheHub) {
  ASSERT_TRUE(StartEcu());
  ASSERT_TRUE(StartHub());
  ChooseNetwork();
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_TRUE(EcuCommandsOn());
  const auto id = Identify();
  ASSERT_TRUE(id);
  EXPECT_EQ(id->BlockVersion(), 520);
  EXPECT_EQ(id->words[3], 31407);

  // A serial port chosen afterwards: requests no longer go to the hub the user left.
  program->settings.portSelection = 2;
  Form().SelectCOMPort();
  EXPECT_FALSE(program->bridge.Active());
  ChooseNetwork();
  EXPECT_TRUE(program->bridge.Active());
  // Nor once the program has closed.
  Form().close();
  EXPECT_FALSE(program->bridge.Active());

  // The hub ends cleanly on SIGTERM and takes its socket with it.
  EXPECT_EQ(hub->Terminate(), 0);
  EXPECT_FALSE(fs::exists(env.SocketPath()));
}

TEST_F(HubEndToEnd, MeasurementIsRecordedThroughTheHub) {
  ASSERT_TRUE(StartEcu());
  ASSERT_TRUE(StartHub());
  ChooseNetwork();
  ASSERT_TRUE(EcuCommandsOn());
  namespace addr = sim::addr;
  const std::vector<std::uint16_t> channels = {addr::kTimeCounter, addr::kIdleSpeedSetpoint,
                                               addr::kEngineSpeed};
  test::WriteShippedList(program->folders, channels, 0x3C5A);
  program->settings.channelCount = static_cast<int>(channels.size());
  test::TempDir out;

  TBlockDataForm measure(*program);
  measure.show();
  ASSERT_NE(measure.Run(), nullptr);
  QTest::keyClick(&measure, Qt::Key_G);
  // A tick that finds the ECU's time standing still takes no sample.
  ASSERT_TRUE(test::StepUntil([&] { return measure.Run()->SampleCount() >= 20; },
                              [&] { measure.DataTimerTick(); }));
  const fs::path file = out.path() / "hub.dat";
  dialogs.saveAnswers = {file};
  QTest::keyClick(&measure, Qt::Key_S);
  ASSERT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].body;
  const DataLogHeaderResult read = ReadDataLogHeader(file);
  ASSERT_TRUE(read);
  EXPECT_EQ(read.header->SampleCount, 20);
  EXPECT_EQ(read.header->ChannelCount, 3);
  EXPECT_EQ(read.header->IdentWords[0], 520);
  EXPECT_EQ(read.header->Vin, "XTC74051RN0123456");
  EXPECT_FALSE(program->exchange.LinkLostShown);
}

TEST_F(HubEndToEnd, ALostReplyIsAskedForAgain) {
  ASSERT_TRUE(StartEcu({"--drop-every", "3"}));
  ASSERT_TRUE(StartHub());
  ChooseNetwork();
  for (int i = 0; i < 6; ++i) {
    const auto id = Identify();
    ASSERT_TRUE(id) << "request " << i;
    EXPECT_EQ(id->BlockVersion(), 520);
  }
  EXPECT_FALSE(program->exchange.LinkLostShown);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(HubEndToEnd, NetworkChosenAgainFindsAHubStartedSince) {
  ASSERT_TRUE(StartEcu());
  ChooseNetwork();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].body, "Communication server not started.");
  EXPECT_FALSE(EcuCommandsOn());

  ASSERT_TRUE(StartHub());
  test::WriteShippedList(program->folders, {sim::addr::kEngineSpeed}, 0x3C5A);
  // In the data input setup: another port, then "Network" again.
  TSetInputForm setup(
      *program, [this] { Form().SelectCOMPort(); }, &Form());
  setup.show();
  // With no link yet the setup could not ask the ECU which list it needs, and said so.
  const std::size_t boxesAtShow = boxes.boxes.size();
  auto* list = test::Find<QComboBox>(&setup, "CommSelect");
  ASSERT_NE(list, nullptr);
  list->setCurrentIndex(2);
  list->setCurrentIndex(0);
  EXPECT_EQ(boxes.boxes.size(), boxesAtShow);
  // The ECU answers through the hub now: its channels are there without opening the setup again.
  EXPECT_TRUE(test::Find<QComboBox>(&setup, "ChanNumberBox")->isVisible());
  EXPECT_TRUE(EcuCommandsOn());
  EXPECT_TRUE(Identify());
  setup.close();
}

TEST_F(HubEndToEnd, AHubKilledMidMeasurementIsToldOnceWithoutABox) {
  ASSERT_TRUE(StartEcu());
  ASSERT_TRUE(StartHub());
  ChooseNetwork();
  test::WriteShippedList(program->folders, {sim::addr::kEngineSpeed}, 0x3C5A);
  program->settings.channelCount = 1;
  TBlockDataForm measure(*program);
  measure.show();
  ASSERT_NE(measure.Run(), nullptr);
  measure.DataTimerTick();
  ASSERT_TRUE(boxes.boxes.empty());

  hub.reset();  // killed, its socket left behind
  for (int i = 0; i < 5; ++i) {
    clock.Advance(300);
    measure.DataTimerTick();
  }
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_TRUE(program->exchange.LinkLostShown);
  EXPECT_EQ(program->exchange.LastExchangeError, kTransferFailed);

  // Still usable: a hub started again is found at the next request once it is tried again.
  ASSERT_TRUE(StartHub());
  clock.Advance(kReopenEveryMs);
  measure.DataTimerTick();
  EXPECT_FALSE(program->exchange.LinkLostShown);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_TRUE(Identify());
}

// A client of its own, as another program on the same hub would be.
struct OtherClient {
  explicit OtherClient(const test::BridgeEnv& env) {
    bridge.SetBlockName(env.BlockName());
    active = bridge.Init(50) == RemoteServer::InitResult::Ok;
  }
  // One hand-over, without the exchange's retries. The reply is this request's own (its echo
  // and the whole answer), another request's (the echo of another request), or none (nothing,
  // or the ECU's line lost bytes of it).
  enum class Reply { Own, Foreign, None };
  Reply Once(std::array<std::uint8_t, 6> request, unsigned count) {
    request[5] = Checksum8(request.data(), 5);
    std::array<std::uint8_t, 256> reply{};
    // Far beyond the exchange's own wait: the test is about whose reply comes back, and the
    // other client's turn comes first.
    const auto r = bridge.Transact(request, reply, kPatienceMs);
    if (r.outcome != ServerBridge::Outcome::Replied || r.count < 6) return Reply::None;
    if (!std::equal(request.begin(), request.end(), reply.begin())) return Reply::Foreign;
    return r.count == count + 6 && reply[6] == 0x09 ? Reply::Own : Reply::None;
  }
  static constexpr std::uint32_t kPatienceMs = 10000;
  void Run(std::array<std::uint8_t, 6> request, unsigned count, int rounds) {
    for (int i = 0; i < rounds; ++i)
      ++replies[Once(request, count)];
  }
  RemoteServer bridge;
  bool active = false;
  std::map<Reply, int> replies;
};

TEST_F(HubEndToEnd, TwoClientsTakeTurns) {
  ASSERT_TRUE(StartEcu());
  // The hub waits for the ECU's bytes as long as it may, so that a busy machine loses no reply.
  ASSERT_TRUE(StartHub("300"));
  OtherClient a(env);
  OtherClient b(env);
  ASSERT_TRUE(a.active && b.active);
  constexpr int kRounds = 25;
  // Each asks its own question at the same time as the other, without retries: no hand-over
  // may come back with the other one's answer, and each gets its turn.
  std::thread other([&] { b.Run({0x09, 0x81, 0x00, 0x00, 0x00, 0}, 12, kRounds); });
  a.Run({0x09, 0x80, 0x00, 0x00, 0x00, 0}, 10, kRounds);
  other.join();
  for (OtherClient* c : {&a, &b}) {
    EXPECT_EQ(c->replies[OtherClient::Reply::Foreign], 0);
    EXPECT_GE(c->replies[OtherClient::Reply::Own], kRounds - 3);
  }
}

}  // namespace
}  // namespace orv
