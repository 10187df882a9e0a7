#pragma once
// A port driver with the simulated ECU on the other end of the cable, in the same process: for
// tests of everything above the port. It knows which COM ports exist, which one the ECU hangs
// on, and which ones another program holds. Written frames go to the ECU; the echo and the
// reply come back either at once or paced like the real line (10 bits a byte at the port's baud
// rate). All waiting goes through the injected Clock, so on a FakeClock a read that waits moves
// the clock instead of sleeping.

#include <cstdint>
#include <deque>
#include <set>
#include <span>
#include <vector>

#include "base/clock.h"
#include "ecumodel.h"
#include "link/portdriver.h"

namespace orv::sim {

class SimulatedPortDriver final : public PortDriver {
 public:
  // Port `ecuPort` exists and carries the ECU; no other port exists until SetExistingPorts.
  SimulatedPortDriver(Clock& clock, EcuModel& ecu, int ecuPort = 1);

  void SetExistingPorts(std::set<int> ports);
  // The port the ECU hangs on; 0: none. The port must also exist to be opened.
  void SetEcuPort(int port) { ecuPort_ = port; }
  // A port held by another program exists but cannot be opened.
  void SetHeldByOtherProgram(int port, bool held);
  // Paced: bytes arrive at the line's speed. Otherwise everything is there at once.
  void SetPaced(bool paced) { paced_ = paced; }
  // The adapter was pulled: every write fails (SendData returns 0).
  void SetWritesFail(bool fail) { writesFail_ = fail; }
  // Bytes that turn up in the input queue now, behind whatever is already on its way.
  void InjectStrayBytes(std::span<const std::uint8_t> bytes);
  // What the polling timer does on one tick: while polling is not paused, the bytes waiting in
  // the input queue are read and dropped.
  void PollTick();

  // Every request frame the ECU received, in order.
  const std::vector<std::vector<std::uint8_t>>& Requests() const { return requests_; }
  void ClearRequests() { requests_.clear(); }
  // The port number of every Connect that tried to open a port, in order.
  const std::vector<int>& ConnectAttempts() const { return connectAttempts_; }
  // Bytes that have arrived and wait to be read.
  std::size_t BytesWaiting() const;
  // Bytes still on their way or waiting.
  std::size_t BytesQueued() const { return queue_.size(); }

  bool Connect() override;
  bool Disconnect() override;
  bool Connected() const override { return connected_; }
  std::uint32_t SendData(const std::uint8_t* data, std::uint32_t n) override;
  std::uint32_t ReadReply(std::uint8_t* dest, std::uint32_t n, std::uint32_t firstByteMs) override;
  void DiscardInput() override;

 private:
  struct Incoming {
    std::uint8_t byte;
    std::uint64_t arrivesUs;  // on the clock's time line, in microseconds
  };

  std::uint64_t NowUs() const { return clock_.TickMs() * 1000; }
  double ByteUs() const;
  void Deliver(std::span<const std::uint8_t> frame, std::uint64_t sentUs);
  void Queue(std::span<const std::uint8_t> bytes, std::uint64_t startUs);

  Clock& clock_;
  EcuModel& ecu_;
  int ecuPort_;
  std::set<int> existing_;
  std::set<int> held_;
  bool paced_ = false;
  bool writesFail_ = false;
  bool connected_ = false;
  int openPort_ = 0;
  std::vector<std::uint8_t> partial_;  // written bytes not yet a whole frame
  std::deque<Incoming> queue_;
  std::vector<std::vector<std::uint8_t>> requests_;
  std::vector<int> connectAttempts_;
};

}  // namespace orv::sim
