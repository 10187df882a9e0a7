#pragma once
// What the windows share while the program runs: the services, the settings and folders, the
// line to the ECU with its exchange, and the parameter list loaded for that ECU. The program
// holds the one session; every window it opens works on it by reference.

#include <memory>

#include "base/services.h"
#include "common/folders.h"
#include "common/settings.h"
#include "link/comports.h"
#include "link/exchange.h"
#include "link/portdriver.h"
#include "link/remoteserver.h"
#include "lists/paramlist.h"

namespace orv {

class Session {
 public:
  explicit Session(Services services) : services(services) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Services services;
  Settings settings{};  // all zero until the store has been read
  AppFolders folders;
  // The serial port driver; none when the program runs without a link to the ECU.
  std::unique_ptr<PortDriver> port;
  // The serial ports of the machine and their COM numbers, for the port lists.
  ComPorts comPorts;
  // The communication server, when the user chose "Network"; requests go there while active.
  RemoteServer bridge;
  // The one request/reply exchange with the ECU and its state.
  Exchange exchange{services.boxes, services.clock};
  // The parameter list last loaded for the connected ECU (measurement, input setup, errors).
  ParamList paramList;
};

}  // namespace orv
