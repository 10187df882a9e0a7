// The main window's side of the link: the port choice applied at first show.

#include <gtest/gtest.h>

#include <QAction>

#include "app/gui_fixture.h"
#include "app/tmainform.h"
#include "link/port_bench.h"

namespace orv {
namespace {

using test::PortBench;
using Kind = PortBench::Kind;

class MainFormLinkTest : public test::ProgramFixture {
 protected:
  // The factory captures the local bench by reference, so the form is built here while bench still
  // lives; the raw pointer lets each test inspect the driver after ownership has moved out.
  PortBench* UseBench() {
    auto bench = std::make_unique<PortBench>();
    PortBench* raw = bench.get();
    program->makePort = [&bench](Program&) { return std::move(bench); };
    form = std::make_unique<TMainForm>(*program);
    return raw;
  }
  // The ECU commands count as on when the BlockDataMenu action is enabled.
  bool EcuCommandsOn() { return form->findChild<QAction*>("BlockDataMenu")->isEnabled(); }

  std::unique_ptr<TMainForm> form;
};

TEST_F(MainFormLinkTest, DriverIsSetUpForTheEcuLine) {
  PortBench* port = UseBench();
  EXPECT_EQ(port->BaudRateValue(), 38400u);
  EXPECT_EQ(port->OutBufSize(), 128u);
  EXPECT_EQ(port->PollingDelay(), 5);
  EXPECT_EQ(port->InputTimeout(), 10u);
  EXPECT_EQ(port->OutputTimeout(), 0);
  EXPECT_FALSE(port->Connected());
  EXPECT_EQ(program->exchange.Port(), port);
}

// A port that opens takes the user's input timeout; choosing a missing port afterwards leaves the
// driver closed, shows one box naming it and turns the ECU commands off.
TEST_F(MainFormLinkTest, NamedPortIsOpenedOrReported) {
  PortBench* port = UseBench();
  port->ports[4] = Kind::Silent;
  program->settings.portSelection = 5;  // COM4
  program->settings.inputTimeoutMs = 40;
  form->SelectCOMPort();
  EXPECT_TRUE(port->Connected());
  EXPECT_EQ(port->Port(), 4);
  EXPECT_EQ(port->InputTimeout(), 40u);
  EXPECT_TRUE(EcuCommandsOn());
  EXPECT_TRUE(boxes.boxes.empty());

  program->settings.portSelection = 13;  // COM12, missing
  form->SelectCOMPort();
  EXPECT_FALSE(port->Connected());
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].body, "Port COM12 does not exist or is already used.");
  EXPECT_FALSE(EcuCommandsOn());
}

// Selection 0 asks for the communication server; with none running the form shows one box and
// turns the ECU commands off.
TEST_F(MainFormLinkTest, ServerChoiceWithoutServerSwitchesTheEcuCommandsOff) {
  UseBench();
  program->settings.portSelection = 0;
  form->SelectCOMPort();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].body, "Communication server not started.");
  EXPECT_EQ(boxes.boxes[0].caption, "Error.");
  EXPECT_EQ(boxes.boxes[0].style, MsgStyle::ErrorSystemModal);
  EXPECT_FALSE(EcuCommandsOn());
}

// A port opened through the form is closed when the window closes.
TEST_F(MainFormLinkTest, ClosingTheWindowClosesThePort) {
  PortBench* port = UseBench();
  port->ports[1] = Kind::Silent;
  program->settings.portSelection = 2;
  form->SelectCOMPort();
  ASSERT_TRUE(port->Connected());
  form->close();
  EXPECT_FALSE(port->Connected());
}

}  // namespace
}  // namespace orv
