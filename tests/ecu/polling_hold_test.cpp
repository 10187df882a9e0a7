// While the "cannot transfer" box is open the polling windows' timers keep firing; a tick then
// starts no exchange, so the user sees one box, not a pile of them.

#include <gtest/gtest.h>

#include <functional>

#include "ecu/tenginesetupform.h"
#include "ecu/terrorform.h"
#include "ecu/tinformform.h"
#include "ecu_fixture.h"
#include "lists/paramlist.h"

namespace orv {
namespace {

class PollingHoldTest : public test::EcuFixture {
 protected:
  // Pulls the adapter out, ticks once, and lets the timer fire again inside the box.
  void ExpectOneBox(const std::function<void()>& tick) {
    sim->SetWritesFail(true);
    int ticksInsideTheBox = 0;
    boxes.whileShown = [&] {
      ++ticksInsideTheBox;
      tick();
    };
    tick();
    boxes.whileShown = nullptr;
    EXPECT_EQ(ticksInsideTheBox, 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].body, "Fails to transfer data to electronic block.");
    EXPECT_FALSE(program->exchange.Holding());
  }
};

TEST_F(PollingHoldTest, InformationWindow) {
  TInformForm form(*program);
  form.show();
  ExpectOneBox([&] { form.InfoTimerTick(); });
}

TEST_F(PollingHoldTest, EngineSetupWindow) {
  TEngineSetupForm form(*program);
  form.show();
  ExpectOneBox([&] { form.EngineTimerTick(); });
}

TEST_F(PollingHoldTest, ErrorWindow) {
  ParamList list;
  list.blockVersion = 520;
  list.params.push_back({"Engine speed", 0xF400, "N", 2, false, 2, "rpm", "rpm", 1000, 0});
  ASSERT_TRUE(SaveLst(list, program->folders, boxes));
  TErrorForm form(*program);
  form.show();
  ASSERT_TRUE(boxes.boxes.empty());
  ExpectOneBox([&] { form.TimerTick(); });
}

}  // namespace
}  // namespace orv
