#include "orvhub/hubserver.h"

// The hub serving one request: the client's bytes exchanged with the ECU and the reply written to
// the shared block.

#include <algorithm>
#include <array>
#include <chrono>

#include "ecu/replylength.h"
#include "link/exchange.h"

namespace orv::hub {

namespace {
// Clients hold the pen only while they copy six bytes in.
constexpr auto kPenWait = std::chrono::seconds(1);
}  // namespace

HubServer::Served HubServer::Serve(std::span<const std::uint8_t> message) {
  const auto decoded = DecodeHubMessage(message);
  if (!decoded || decoded->name != kMsgToServer) return Served::Stale;

  std::array<std::uint8_t, kRequestSize> request{};
  std::uint8_t* bytes = block_.Bytes();
  ReplyLength length;
  {
    if (!block_.Acquire(SharedBlock::Lock::Pen, std::chrono::steady_clock::now() + kPenWait))
      return Served::Stale;
    if (!block_.Intact()) {
      block_.Release(SharedBlock::Lock::Pen);
      return Served::BlockCutShort;
    }
    // Nothing waits once the status is set: the message came twice, or late.
    const bool waiting = block_.LoadStatus() == 0;
    if (waiting) std::copy_n(bytes + kBlockData, kRequestSize, request.begin());
    length = ReplyLengthOf(request);
    // Not a request this hub can send, or one whose reply could not fit the block: the client
    // learns at once that nothing came back, and the line is not touched.
    const bool servable =
        bytes[kBlockLength] == kRequestSize && length.kind != ReplyLength::Kind::TooLong;
    if (waiting && !servable) {
      bytes[kBlockLength] = 0;
      block_.StoreStatus(1);
    }
    block_.Release(SharedBlock::Lock::Pen);
    if (!waiting) return Served::Stale;
    if (!servable) return Served::Replied;
  }

  // Exactly the reply's length when the command is known, else whatever comes until the line
  // falls quiet; never more than the block's length byte can tell.
  std::array<std::uint8_t, kBlockMaxReply> reply{};
  const std::uint32_t total = static_cast<std::uint32_t>(
      std::min(length.kind == ReplyLength::Kind::Known ? length.count + kRequestSize : reply.size(),
               reply.size()));
  // A line that went away (a pulled adapter) is opened again for the next request.
  if (!port_.Connected()) port_.Connect();
  const std::uint32_t got =
      std::min(SerialRoundTrip(port_, request, reply.data(), total).value_or(0), total);
  ++served_;

  if (!block_.Acquire(SharedBlock::Lock::Pen, std::chrono::steady_clock::now() + kPenWait))
    return Served::Dropped;
  if (!block_.Intact()) {
    block_.Release(SharedBlock::Lock::Pen);
    return Served::BlockCutShort;
  }
  // The client may have given up waiting and written its next request meanwhile.
  const bool same = block_.LoadStatus() == 0 && bytes[kBlockLength] == kRequestSize &&
                    std::equal(request.begin(), request.end(), bytes + kBlockData);
  if (same) {
    std::copy_n(reply.begin(), got, bytes + kBlockData);
    bytes[kBlockLength] = static_cast<std::uint8_t>(got);
    block_.StoreStatus(1);
  }
  block_.Release(SharedBlock::Lock::Pen);
  return same ? Served::Replied : Served::Dropped;
}

}  // namespace orv::hub
