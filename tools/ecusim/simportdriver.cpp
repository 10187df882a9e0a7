#include "simportdriver.h"

// The port driver with the simulated ECU on the other end, in the same process: the ports that
// exist, the frames sent, and the echo and reply delivered on the clock.

#include <algorithm>

namespace orv::sim {

namespace {
constexpr double kBitsPerByte = 10.0;  // start bit, 8 data bits, stop bit
}  // namespace

SimulatedPortDriver::SimulatedPortDriver(Clock& clock, EcuModel& ecu, int ecuPort)
    : clock_(clock), ecu_(ecu), ecuPort_(ecuPort) {
  if (ecuPort > 0) existing_.insert(ecuPort);
}

void SimulatedPortDriver::SetExistingPorts(std::set<int> ports) {
  existing_ = std::move(ports);
}

void SimulatedPortDriver::SetHeldByOtherProgram(int port, bool held) {
  if (held)
    held_.insert(port);
  else
    held_.erase(port);
}

double SimulatedPortDriver::ByteUs() const {
  const std::uint32_t baud = std::max<std::uint32_t>(BaudRateValue(), 1);
  return kBitsPerByte * 1.0e6 / baud;
}

bool SimulatedPortDriver::Connect() {
  if (connected_) return true;
  const int port = Port();
  connectAttempts_.push_back(port);
  if (!existing_.contains(port)) {
    SetConnectError({ConnectFailure::Missing, {}, {}});
    return false;
  }
  if (held_.contains(port)) {
    SetConnectError({ConnectFailure::Busy, {}, {}});
    return false;
  }
  SetConnectError({});
  connected_ = true;
  openPort_ = port;
  // A fresh open starts with empty queues, as the real driver purges them.
  queue_.clear();
  partial_.clear();
  return true;
}

bool SimulatedPortDriver::Disconnect() {
  if (!connected_) return false;
  connected_ = false;
  openPort_ = 0;
  queue_.clear();
  partial_.clear();
  return true;
}

std::uint32_t SimulatedPortDriver::SendData(const std::uint8_t* data, std::uint32_t n) {
  if (!connected_ || writesFail_ || data == nullptr || n == 0) return 0;
  // Nothing is connected to the other ports: the bytes go out and nothing comes back.
  if (openPort_ != ecuPort_) return n;
  const std::uint64_t nowUs = NowUs();
  const double byteUs = paced_ ? ByteUs() : 0.0;
  std::size_t framesSent = 0;
  partial_.insert(partial_.end(), data, data + n);
  while (partial_.size() >= kRequestSize) {
    const std::vector<std::uint8_t> frame(partial_.begin(), partial_.begin() + kRequestSize);
    partial_.erase(partial_.begin(), partial_.begin() + kRequestSize);
    // A second frame in the same write leaves the port six byte times after the first.
    const auto sentUs =
        nowUs + static_cast<std::uint64_t>(byteUs * kRequestSize * static_cast<double>(framesSent));
    Deliver(frame, sentUs);
    ++framesSent;
  }
  return n;
}

void SimulatedPortDriver::Deliver(std::span<const std::uint8_t> frame, std::uint64_t sentUs) {
  requests_.emplace_back(frame.begin(), frame.end());
  const LineAnswer answer = ecu_.Exchange(frame);
  std::vector<std::uint8_t> back;
  if (answer.echo) back.assign(frame.begin(), frame.end());
  back.insert(back.end(), answer.reply.begin(), answer.reply.end());
  if (back.empty()) return;
  // The ECU starts talking once the request has gone down the line.
  const double byteUs = paced_ ? ByteUs() : 0.0;
  Queue(back, sentUs + static_cast<std::uint64_t>(byteUs * kRequestSize));
}

void SimulatedPortDriver::Queue(std::span<const std::uint8_t> bytes, std::uint64_t startUs) {
  if (!paced_) {
    for (auto b : bytes)
      queue_.push_back({b, NowUs()});
    return;
  }
  // The line carries one byte at a time: an answer waits for the one before it.
  if (!queue_.empty()) startUs = std::max(startUs, queue_.back().arrivesUs);
  const double byteUs = ByteUs();
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    const auto at = startUs + static_cast<std::uint64_t>(byteUs * static_cast<double>(k + 1));
    queue_.push_back({bytes[k], at});
  }
}

void SimulatedPortDriver::InjectStrayBytes(std::span<const std::uint8_t> bytes) {
  std::uint64_t at = NowUs();
  if (!queue_.empty()) at = std::max(at, queue_.back().arrivesUs);
  for (auto b : bytes)
    queue_.push_back({b, at});
}

std::size_t SimulatedPortDriver::BytesWaiting() const {
  const std::uint64_t nowUs = NowUs();
  return static_cast<std::size_t>(std::count_if(
      queue_.begin(), queue_.end(), [nowUs](const Incoming& in) { return in.arrivesUs <= nowUs; }));
}

void SimulatedPortDriver::PollTick() {
  if (!connected_ || !PollingActive()) return;
  const std::uint64_t nowUs = NowUs();
  std::uint32_t dropped = 0;
  while (!queue_.empty() && queue_.front().arrivesUs <= nowUs && dropped < InBufSize()) {
    queue_.pop_front();
    ++dropped;
  }
}

void SimulatedPortDriver::DiscardInput() {
  const std::uint64_t nowUs = NowUs();
  while (!queue_.empty() && queue_.front().arrivesUs <= nowUs)
    queue_.pop_front();
}

std::uint32_t SimulatedPortDriver::ReadReply(std::uint8_t* dest, std::uint32_t n,
                                             std::uint32_t firstByteMs) {
  if (!connected_ || dest == nullptr || n == 0) return 0;
  std::uint32_t total = 0;
  std::uint64_t lastMs = clock_.TickMs();
  std::uint32_t limit = firstByteMs;
  for (;;) {
    const std::uint64_t nowUs = NowUs();
    bool took = false;
    while (total < n && !queue_.empty() && queue_.front().arrivesUs <= nowUs) {
      dest[total++] = queue_.front().byte;
      queue_.pop_front();
      took = true;
    }
    if (took) {
      lastMs = clock_.TickMs();
      limit = InputTimeout();
    }
    if (total >= n) break;
    const std::uint64_t nowMs = clock_.TickMs();
    if (nowMs - lastMs > limit) break;
    // Sleep until the next byte is in or the time-out has passed, whichever comes first.
    std::uint64_t wakeMs = lastMs + limit + 1;
    if (!queue_.empty()) wakeMs = std::min(wakeMs, (queue_.front().arrivesUs + 999) / 1000);
    if (wakeMs <= nowMs) wakeMs = nowMs + 1;
    clock_.SleepMs(static_cast<std::uint32_t>(wakeMs - nowMs));
  }
  return total;
}

}  // namespace orv::sim
