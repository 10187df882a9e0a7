// The polling windows when the adapter is pulled out while they are open: each tick fails at
// once instead of waiting for twenty silent attempts, the user is told once by the link-lost
// window and never by a box (a box reopened at every tick would leave no way out), the window
// can be closed at any time, and the same port is opened again once it is back.

#include <gtest/gtest.h>

#include <QDialog>
#include <functional>
#include <memory>

#include "ecu/tenginesetupform.h"
#include "ecu/terrorform.h"
#include "ecu/tinformform.h"
#include "ecu_fixture.h"
#include "link/recording_linklost.h"
#include "lists/paramlist.h"

namespace orv {
namespace {

class PollingLineGoneTest : public test::EcuFixture {
 protected:
  PollingLineGoneTest() { program->exchange.SetLinkLostView(&linkLost); }
  ~PollingLineGoneTest() override { program->exchange.SetLinkLostView(nullptr); }

  test::RecordingLinkLost linkLost;
};

TEST_F(PollingLineGoneTest, OneWindowNoBoxAndBackWhenPluggedIn) {
  struct Window {
    const char* what;
    std::function<std::unique_ptr<QDialog>(Program&)> open;
    std::function<void(QDialog&)> tick;
  };
  const Window windows[] = {
      {"information", [](Program& p) { return std::make_unique<TInformForm>(p); },
       [](QDialog& w) { static_cast<TInformForm&>(w).InfoTimerTick(); }},
      {"engine setup", [](Program& p) { return std::make_unique<TEngineSetupForm>(p); },
       [](QDialog& w) { static_cast<TEngineSetupForm&>(w).EngineTimerTick(); }},
      {"errors", [](Program& p) { return std::make_unique<TErrorForm>(p); },
       [](QDialog& w) { static_cast<TErrorForm&>(w).TimerTick(); }},
  };
  ParamList list;
  list.blockVersion = 520;
  list.params.push_back({"Engine speed", 0xF400, "N", 2, false, 2, "rpm", "rpm", 1000, 0});
  ASSERT_TRUE(SaveLst(list, program->folders, boxes));

  for (const Window& w : windows) {
    linkLost = {};
    std::unique_ptr<QDialog> form = w.open(*program);
    form->show();
    w.tick(*form);
    ASSERT_TRUE(boxes.boxes.empty()) << w.what;

    sim->SetExistingPorts({});
    sim->Disconnect();  // as the driver does when its device hangs up
    const std::size_t requests = sim->Requests().size();
    for (int i = 0; i < 10; ++i) {
      clock.Advance(500);
      w.tick(*form);
    }
    EXPECT_TRUE(boxes.boxes.empty()) << w.what;
    EXPECT_EQ(linkLost.shown,
              std::vector<std::string>{"Fails to transfer data to electronic block."})
        << w.what;
    EXPECT_EQ(sim->Requests().size(), requests) << w.what;

    sim->SetExistingPorts({1});
    clock.Advance(kReopenEveryMs);
    w.tick(*form);
    EXPECT_TRUE(sim->Connected()) << w.what;
    EXPECT_GT(sim->Requests().size(), requests) << w.what;
    EXPECT_FALSE(program->exchange.LinkLostShown) << w.what;
    EXPECT_EQ(linkLost.closed, 1) << w.what;

    // Pulled out again, and the window closed while the line is gone.
    sim->SetExistingPorts({});
    sim->Disconnect();
    clock.Advance(500);
    w.tick(*form);
    EXPECT_TRUE(program->exchange.LinkLostShown) << w.what;
    form->reject();
    EXPECT_FALSE(program->exchange.LinkLostShown) << w.what;
    EXPECT_TRUE(boxes.boxes.empty()) << w.what;
    sim->SetExistingPorts({1});
    clock.Advance(kReopenEveryMs);
  }
}

}  // namespace
}  // namespace orv
