#pragma once
// A program whose port is the simulated ECU in-process, on a fake clock: what the tests of the
// ECU windows start from. The ECU hangs on COM1, which is open and chosen by hand.

#include <memory>

#include "app/gui_fixture.h"
#include "ecusim/ecumodel.h"
#include "ecusim/simportdriver.h"

namespace orv::test {

class EcuFixture : public ProgramFixture {
 protected:
  EcuFixture() {
    auto port = std::make_unique<sim::SimulatedPortDriver>(clock, ecu, 1);
    sim = port.get();
    sim->SetExistingPorts({1});
    sim->SetPortAdr(1);
    sim->SetBaudRateValue(38400);
    sim->SetInputTimeout(10);
    sim->PausePolling();
    sim->Connect();
    program->port = std::move(port);
    program->exchange.SetPort(program->port.get());
    program->settings = DefaultSettings();
    program->folders = ResolveFolders(workDir.path(), appData.path().c_str(), nullptr, nullptr);
    EnsureUserFolders(program->folders);
  }

  ~EcuFixture() override {
    // The port talks to `ecu`, which goes first.
    program->exchange.SetPort(nullptr);
    program->port.reset();
  }

  sim::EcuModel ecu{clock};
  sim::SimulatedPortDriver* sim = nullptr;  // owned by the program
};

}  // namespace orv::test
