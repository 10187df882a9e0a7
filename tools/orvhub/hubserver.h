#pragma once
// The hub's work for one request: take the six bytes a client left in the shared block, exchange
// them with the ECU on the serial line exactly as the program would, and complete the block:
// the reply bytes and their count first, the status byte last. The reply's length comes from the
// ECU's command table; a request whose reply could not fit the block gets an empty reply.

#include <cstdint>
#include <span>

#include "link/portdriver.h"
#include "link/sharedblock.h"

namespace orv::hub {

class HubServer {
 public:
  HubServer(SharedBlock& block, PortDriver& port) : block_(block), port_(port) {}

  enum class Served {
    Replied,        // the block holds the reply
    Stale,          // no request was waiting (a repeated or late message)
    Dropped,        // the client moved on while the ECU answered; the block was left alone
    BlockCutShort,  // the block lost its size (someone truncated it); nothing was touched
  };
  // Serves the request waiting in the block. `message` is the datagram that announced it.
  Served Serve(std::span<const std::uint8_t> message);

  std::uint64_t RequestsServed() const { return served_; }

 private:
  SharedBlock& block_;
  PortDriver& port_;
  std::uint64_t served_ = 0;
};

}  // namespace orv::hub
