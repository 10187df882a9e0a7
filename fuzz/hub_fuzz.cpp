// orv-hub takes whatever a client leaves in the shared block, whatever datagram announces it,
// and whatever the device on its line sends. The input is cut into: the block's status and
// length bytes, the six request bytes, a byte of switches (the message's form, a write that
// fails, a line that went away), then the message or the line's bytes. Whatever comes, the hub
// never asks the line for more than the block can carry, never sends a request whose reply
// could not fit, and a reply it writes is never longer than it read.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ecu/replylength.h"
#include "link/portdriver.h"
#include "link/sharedblock.h"
#include "orvhub/hubserver.h"

namespace {

class FuzzLine final : public orv::PortDriver {
 public:
  FuzzLine(const std::uint8_t* bytes, std::size_t size, bool writeFails, bool gone)
      : bytes_(bytes), size_(size), writeFails_(writeFails), connected_(!gone) {}
  bool Connect() override { return connected_ = true; }
  bool Disconnect() override {
    connected_ = false;
    return true;
  }
  bool Connected() const override { return connected_; }
  std::uint32_t SendData(const std::uint8_t*, std::uint32_t n) override {
    ++sent;
    return writeFails_ ? 0 : n;
  }
  std::uint32_t ReadReply(std::uint8_t* dest, std::uint32_t n, std::uint32_t) override {
    if (n > orv::kBlockMaxReply) abort();
    const auto take = static_cast<std::uint32_t>(std::min<std::size_t>(n, size_));
    std::copy_n(bytes_, take, dest);
    bytes_ += take;
    size_ -= take;
    mostRead = std::max(mostRead, take);
    return take;
  }
  int sent = 0;
  std::uint32_t mostRead = 0;

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
  bool writeFails_;
  bool connected_;
};

// One block for the whole run; its name is gone at once, the mapping stays.
orv::SharedBlock& Block() {
  static orv::SharedBlock block;
  static const bool open = [] {
    const std::string name = "/orv-hub-fuzz-" + std::to_string(::getpid());
    const bool ok = block.Open(name) == orv::BlockOpen::Ok;
    ::shm_unlink(name.c_str());
    return ok;
  }();
  if (!open) abort();
  return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kHead = 2 + orv::kRequestSize + 1;
  if (size < kHead) return 0;
  orv::SharedBlock& block = Block();
  std::uint8_t* bytes = block.Bytes();
  bytes[orv::kBlockLength] = data[1];
  std::copy_n(data + 2, orv::kRequestSize, bytes + orv::kBlockData);
  block.StoreStatus(data[0]);
  const std::uint8_t switches = data[kHead - 1];
  const std::uint8_t* rest = data + kHead;
  std::size_t left = size - kHead;

  // The message: the one a client sends, or bytes of the input (its length in the low bits).
  std::string message = orv::EncodeHubMessage(orv::kMsgToServer, 1, 0);
  if ((switches & 0x01) != 0 && left > 0) {
    const std::size_t n = std::min<std::size_t>(rest[0], left - 1);
    message.assign(reinterpret_cast<const char*>(rest + 1), n);
    rest += 1 + n;
    left -= 1 + n;
  }
  std::array<std::uint8_t, orv::kRequestSize> request{};
  std::copy_n(data + 2, orv::kRequestSize, request.begin());
  const bool tooLong = orv::ReplyLengthOf(request).kind == orv::ReplyLength::Kind::TooLong;

  FuzzLine line(rest, left, (switches & 0x02) != 0, (switches & 0x04) != 0);
  orv::hub::HubServer server(block, line);
  const auto served = server.Serve(
      std::span(reinterpret_cast<const std::uint8_t*>(message.data()), message.size()));
  if (tooLong && line.sent != 0) abort();
  if (served == orv::hub::HubServer::Served::Replied && line.sent != 0 &&
      bytes[orv::kBlockLength] > line.mostRead)
    abort();
  return 0;
}
