#include "link/exchange.h"

// One request to the ECU and its reply: the request bytes and checksum, the round trip over the
// line or the communication server, the judgement of the reply, and the link-lost window.

#include <algorithm>

#include "common/catalogue.h"
#include "link/portdriver.h"

namespace orv {

std::uint8_t Checksum8(const std::uint8_t* bytes, std::size_t n) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < n; ++i)
    sum += bytes[i];
  return static_cast<std::uint8_t>(sum & 0xFF);
}

std::string_view ReplyErrorText(std::uint8_t errorByte) {
  switch (errorByte) {
    case 0x1F:
      return Msg(msgReplyChecksum);
    case 0x2F:
      return Msg(msgReplyIncorrectCommand);
    case 0x3F:
      return Msg(msgReplyCanceled);
    case 0x4F:
      return Msg(msgReplyPackage);
    case 0x5F:
      return Msg(msgReplyUnsync);
    case 0x6F:
      return Msg(msgReplyAccess);
    default:
      return {};
  }
}

void Exchange::SetRequest(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                          std::uint8_t b4) {
  request = {b0, b1, b2, b3, b4, 0};
}

bool Exchange::ComSendReceive(int requestLength, unsigned count, std::uint8_t expectedStatus,
                              int statusPosition, bool showLinkLost) {
  // An exchange asked for from inside the open "cannot transfer" box (a timer of a polling
  // window) fails at once: one box at a time.
  transferFailed_ = holding_;
  if (holding_) return false;

  // Whatever the caller asks, the request and the reply stay inside their buffers.
  const auto checksumAt =
      static_cast<std::size_t>(std::clamp(requestLength, 1, static_cast<int>(kRequestSize))) - 1;
  count = std::min<unsigned>(count, kReplyBufferSize - kRequestSize);
  if (statusPosition < 0 || static_cast<unsigned>(statusPosition) >= std::max(count, 1u))
    statusPosition = 0;

  // A line that is gone fails at once, without twenty attempts and without a box: the
  // polling windows keep asking, and the user must be able to stop and close them meanwhile.
  if (!LineReady()) {
    EnterLineLost();
    return false;
  }

  bool lastNoReply = false;
  const auto total = static_cast<std::uint32_t>(count + kRequestSize);
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    if (attempt > 0) ++retried_;
    if (LinkLostShown && linkLostView_ != nullptr) linkLostView_->KeepShowing();
    request[checksumAt] = Checksum8(request.data(), checksumAt);
    // Bytes of an earlier reply must not pass for this one.
    std::fill(reply.begin(), reply.end(), std::uint8_t{0});
    // A port that was open and then could not take the request has lost its device (also when
    // the driver closed it during an earlier attempt of this call); a port that never opened
    // is the user's choice of port, which the box reports.
    const bool lineWasUp =
        !OnSerialLine() || (port_ != nullptr && (port_->Connected() || openPort_ == port_->Port()));
    const std::optional<std::uint32_t> got = SendAndRead(total);
    if (!got) {
      if (lineWasUp) {
        EnterLineLost();
      } else {
        ReportTransferFailure();
      }
      return false;
    }
    const Attempt result = Judge(*got, count, expectedStatus, statusPosition);
    if (result == Attempt::Good) {
      if (LinkLostShown) {
        ResendChannels = true;
        CloseLinkLostWindow();
      }
      return true;
    }
    lastNoReply = result == Attempt::NoReply;
  }

  if (lastNoReply) {
    LastExchangeError = Msg(msgErrLinkLost);
  } else if (!ChecksumGood) {
    LastExchangeError = Msg(msgReplyChecksum);
  }
  if (!LinkLostShown && showLinkLost) {
    LinkLostShown = true;
    if (linkLostView_ != nullptr) linkLostView_->ShowLinkLost(LastExchangeError);
  }
  return false;
}

std::uint32_t FirstByteMs(std::uint32_t total, std::uint32_t inputTimeoutMs) {
  return (total >> 1) + 5 + inputTimeoutMs;
}

std::uint32_t ServerReplyMs(std::uint32_t total, std::uint32_t inputTimeoutMs) {
  // 10 bits a byte at 38400 baud, for the request and for echo and answer, rounded up.
  const std::uint32_t lineMs = ((kRequestSize + total) * 10 * 1000 + 38399) / 38400;
  return FirstByteMs(total, inputTimeoutMs) + lineMs;
}

std::optional<std::uint32_t> SerialRoundTrip(PortDriver& port,
                                             std::span<const std::uint8_t, kRequestSize> request,
                                             std::uint8_t* reply, std::uint32_t total) {
  // The late end of an earlier reply would otherwise be read as the start of this one, and
  // every attempt after it would read out of step.
  port.DiscardInput();
  if (port.SendData(request.data(), kRequestSize) == 0) return std::nullopt;
  // The reply may start as late as the line needs for echo and answer, plus the time-out.
  return port.ReadReply(reply, total, FirstByteMs(total, port.InputTimeout()));
}

std::optional<std::uint32_t> Exchange::SendAndRead(std::uint32_t total) {
  if (bridge_ != nullptr && bridge_->Active()) {
    const ServerBridge::Result r =
        bridge_->Transact(request, reply, ServerReplyMs(total, bridge_->InputTimeout()));
    if (r.outcome == ServerBridge::Outcome::PostFailed) return std::nullopt;
    if (r.outcome == ServerBridge::Outcome::TimedOut) return 0u;
    const auto got = std::min<std::uint32_t>(r.count, static_cast<std::uint32_t>(reply.size()));
    // A late reply to an earlier request (one whose wait ran out) is not this one's: with the
    // buffer cleared its status cannot match, so the attempt fails.
    if (got >= kRequestSize && !std::equal(request.begin(), request.end(), reply.begin()))
      std::fill(reply.begin(), reply.end(), std::uint8_t{0});
    return got;
  }
  if (port_ == nullptr) return std::nullopt;
  return SerialRoundTrip(*port_, request, reply.data(), total);
}

Exchange::Attempt Exchange::Judge(std::uint32_t got, unsigned count, std::uint8_t expectedStatus,
                                  int statusPosition) {
  const std::size_t total = count + kRequestSize;
  if (got == 0 || got == kRequestSize) return Attempt::NoReply;

  const std::uint8_t status = reply[kRequestSize + static_cast<std::size_t>(statusPosition)];
  if (status != expectedStatus) {
    const std::string_view text = ReplyErrorText(reply[kRequestSize]);
    if (!text.empty()) LastExchangeError = text;
    return Attempt::Failed;
  }
  ChecksumGood = true;
  if (count > 1) {
    unsigned sum = reply[kRequestSize];
    for (std::size_t i = kRequestSize + 2; i < total; ++i)
      sum += reply[i];
    if (static_cast<std::uint8_t>(sum & 0xFF) != reply[kRequestSize + 1]) ChecksumGood = false;
  }
  // A reply cut short cannot be checked: it counts as one that failed its check.
  if (got < total) ChecksumGood = false;
  return ChecksumGood ? Attempt::Good : Attempt::Failed;
}

bool Exchange::LineReady() {
  if (OnSerialLine() && port_ != nullptr) {
    if (port_->Connected()) {
      openPort_ = port_->Port();
    } else if (!lineLost_ && openPort_ == port_->Port()) {
      // Closed by the driver since the last exchange: its device went away.
      lineLost_ = true;
      lostOnSerial_ = true;
      lastLineTryMs_ = clock_.TickMs();
      return false;
    }
  }
  // A line lost on the server says nothing of a port chosen since, and the other way round.
  if (lineLost_ && lostOnSerial_ != OnSerialLine()) lineLost_ = false;
  if (!lineLost_) return true;
  const std::uint64_t now = clock_.TickMs();
  if (now - lastLineTryMs_ < kReopenEveryMs) return false;
  lastLineTryMs_ = now;
  if (OnSerialLine() && port_ != nullptr) {
    // The same device by the same name; a port whose writes failed is closed and opened
    // afresh.
    if (!port_->Reopen()) return false;
    openPort_ = port_->Port();
  }
  // The server is simply told again; the line is back once a request goes through.
  lineLost_ = false;
  return true;
}

void Exchange::EnterLineLost() {
  if (!lineLost_) {
    lineLost_ = true;
    lostOnSerial_ = OnSerialLine();
    lastLineTryMs_ = clock_.TickMs();
  }
  // Shown once however many requests fail, whatever the caller asked: every window that polls
  // must tell the user that the line is gone, and none may do it with a box.
  if (LinkLostShown) return;
  LastExchangeError = Msg(msgErrTransfer);
  LinkLostShown = true;
  if (linkLostView_ != nullptr) linkLostView_->ShowLinkLost(LastExchangeError);
}

void Exchange::ReportTransferFailure() {
  transferFailed_ = true;
  if (callerReports_) return;
  holding_ = true;
  boxes_.Show(Msg(msgErrTransfer), Msg(msgErrComm), MsgStyle::ErrorSystemModal);
  holding_ = false;
}

void Exchange::CloseLinkLostWindow() {
  if (!LinkLostShown) return;
  LinkLostShown = false;
  if (linkLostView_ != nullptr) linkLostView_->CloseLinkLost();
}

}  // namespace orv
