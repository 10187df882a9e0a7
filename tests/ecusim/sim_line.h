#pragma once
// The simulated ECU's port opened the way a port chosen by hand is: COM1, 38400 baud, 10 ms
// input time-out, polling paused; with an exchange on it.

#include <gtest/gtest.h>

#include "ecusim/simportdriver.h"
#include "link/exchange.h"

namespace orv::test {

inline void OpenOnCom1(sim::SimulatedPortDriver& port, Exchange& exchange) {
  port.SetExistingPorts({1});
  port.SetPortAdr(1);
  port.SetBaudRateValue(38400);
  port.SetInputTimeout(10);
  port.PausePolling();
  EXPECT_TRUE(port.Connect());
  exchange.SetPort(&port);
}

}  // namespace orv::test
