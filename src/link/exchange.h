#pragma once
// One request to the ECU and its reply. Every service fills bytes 0 to 4 of the request, calls
// ComSendReceive with the reply length and the status byte that marks success, and on success
// reads the data bytes from the reply buffer before the next exchange overwrites them.
//
// Reply buffer layout: the 6 echoed request bytes, the status byte, the checksum byte (when the
// reply length is 2 or more), then the data bytes d0, d1, ... from offset 8.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/lebytes.h"
#include "base/services.h"

namespace orv {

class PortDriver;

// The small always-on-top window that tells the user the ECU stopped answering.
class LinkLostView {
 public:
  virtual ~LinkLostView() = default;
  // Shows the window with this text; the text is not updated while it is open.
  virtual void ShowLinkLost(const std::string& text) = 0;
  virtual void CloseLinkLost() = 0;
  // Called before each attempt while the window is shown. A silent ECU keeps the program's
  // thread in the exchange nearly all the time, so the window cannot wait for its turn to draw:
  // it draws its next frame here, when one is due.
  virtual void KeepShowing() {}
};

inline constexpr std::size_t kRequestSize = 6;
inline constexpr std::size_t kReplyBufferSize = 256;
inline constexpr int kMaxAttempts = 20;

// The communication server as the exchange sees it: while it is active every request goes to it
// instead of the serial port.
class ServerBridge {
 public:
  enum class Outcome {
    Replied,     // the server completed the block; `count` reply bytes were copied
    PostFailed,  // the server could not be told: it is gone
    TimedOut,    // no completed reply within the time
  };
  struct Result {
    Outcome outcome = Outcome::TimedOut;
    std::uint32_t count = 0;
  };
  virtual ~ServerBridge() = default;
  virtual bool Active() const = 0;
  // The user's input time-out; the server's line is read with it too.
  virtual std::uint32_t InputTimeout() const = 0;
  // Hands over the six request bytes and copies the reply (at most reply.size() bytes of it).
  // Gives up once `replyWithinMs` have passed.
  virtual Result Transact(std::span<const std::uint8_t, kRequestSize> request,
                          std::span<std::uint8_t> reply, std::uint32_t replyWithinMs) = 0;
};

// How long the first byte of a reply of `total` bytes (echo included) may take: the line's time
// for echo and answer, plus the input time-out.
std::uint32_t FirstByteMs(std::uint32_t total, std::uint32_t inputTimeoutMs);
// The longest a server may take for a reply of `total` bytes: the first byte's time as on the
// serial line, plus the time request and reply need on the line.
std::uint32_t ServerReplyMs(std::uint32_t total, std::uint32_t inputTimeoutMs);
// One request on the serial line and its reply read back, timed as the exchange times it: the
// bytes read (at most `total`), or nothing when the request could not be written.
std::optional<std::uint32_t> SerialRoundTrip(PortDriver& port,
                                             std::span<const std::uint8_t, kRequestSize> request,
                                             std::uint8_t* reply, std::uint32_t total);

// Sum of the bytes, modulo 256.
std::uint8_t Checksum8(const std::uint8_t* bytes, std::size_t n);
// The catalogue text for an ECU error byte; empty for a byte that is not an error code.
std::string_view ReplyErrorText(std::uint8_t errorByte);

// How often a line that went away is tried again while windows keep asking for it.
inline constexpr std::uint64_t kReopenEveryMs = 1000;

class Exchange {
 public:
  explicit Exchange(MessageBoxes& boxes) : boxes_(boxes), clock_(ownClock_) {}
  Exchange(MessageBoxes& boxes, Clock& clock) : boxes_(boxes), clock_(clock) {}

  void SetPort(PortDriver* port) {
    port_ = port;
    lineLost_ = false;
    openPort_.reset();
  }
  PortDriver* Port() const { return port_; }
  void SetLinkLostView(LinkLostView* view) { linkLostView_ = view; }
  // While the bridge is active, requests go to the communication server.
  void SetBridge(ServerBridge* bridge) { bridge_ = bridge; }

  // Sends the request (its checksum written at requestLength - 1) and reads the reply, up to
  // twenty attempts. True when a reply with the expected status and a good checksum arrived.
  bool ComSendReceive(int requestLength, unsigned count, std::uint8_t expectedStatus,
                      int statusPosition, bool showLinkLost);

  // Fills bytes 0..4 of the request.
  void SetRequest(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                  std::uint8_t b4);
  // A 16-bit argument in bytes 3 (low) and 4 (high).
  static std::array<std::uint8_t, 2> Le16(int value) {
    const auto v = static_cast<std::uint16_t>(value);
    return {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8)};
  }

  // Data byte i of the last reply (reply offset 8 + i); 0 outside the buffer.
  std::uint8_t D(std::size_t i) const { return 8 + i < reply.size() ? reply[8 + i] : 0; }
  // u16(d[i], d[i+1]).
  std::uint16_t D16(std::size_t i) const { return Le16Of(D(i), D(i + 1)); }

  // A service window that may have caused the link-lost window closes it as it closes.
  void CloseLinkLostWindow();

  // While one lives, a request that cannot be sent fails without the "cannot transfer" box:
  // the caller tells the user in its own words.
  class CallerReports {
   public:
    explicit CallerReports(Exchange& exchange)
        : exchange_(exchange), was_(exchange.callerReports_) {
      exchange.callerReports_ = true;
    }
    ~CallerReports() { exchange_.callerReports_ = was_; }
    CallerReports(const CallerReports&) = delete;
    CallerReports& operator=(const CallerReports&) = delete;

   private:
    Exchange& exchange_;
    bool was_;
  };

  // True while the "cannot transfer" box is open: polling windows start no exchange then,
  // and an exchange asked for meanwhile fails at once without another box.
  bool Holding() const { return holding_; }
  // True when the last call could not send its request at all (the box was shown, or was
  // already open). A sequence of requests stops there instead of showing the box again.
  bool TransferFailed() const { return transferFailed_; }
  // Attempts made after a first one that failed, over all requests since the start.
  std::uint64_t RetriedAttempts() const { return retried_; }
  // True while the line is gone: the port's device went away (an adapter pulled out, the far
  // end of a terminal closed), a write on the open port failed, or the server could not be
  // told. Requests then fail at once with the link-lost window shown, and about once a second
  // one of them opens the same port again (or tells the server again) before it is sent.
  bool LineLost() const { return lineLost_; }

  std::array<std::uint8_t, kRequestSize> request{};
  std::array<std::uint8_t, kReplyBufferSize> reply{};

  std::string LastExchangeError;
  bool LinkLostShown = false;
  bool ChecksumGood = false;
  bool ResendChannels = false;

 private:
  enum class Attempt { Good, NoReply, Failed };
  // Sends the request and reads the reply; nothing when it could not be sent at all.
  std::optional<std::uint32_t> SendAndRead(std::uint32_t total);
  Attempt Judge(std::uint32_t got, unsigned count, std::uint8_t expectedStatus, int statusPosition);
  void ReportTransferFailure();
  bool OnSerialLine() const { return bridge_ == nullptr || !bridge_->Active(); }
  // False while the line is gone and it is not yet time to try it again, or the try failed.
  bool LineReady();
  void EnterLineLost();

  MessageBoxes& boxes_;
  SteadyClock ownClock_;
  Clock& clock_;
  PortDriver* port_ = nullptr;
  LinkLostView* linkLostView_ = nullptr;
  ServerBridge* bridge_ = nullptr;
  bool holding_ = false;
  bool transferFailed_ = false;
  bool callerReports_ = false;
  std::uint64_t retried_ = 0;
  bool lineLost_ = false;
  bool lostOnSerial_ = false;
  std::uint64_t lastLineTryMs_ = 0;
  // The port that was open at the last exchange: finding it closed later means its device went
  // away, not that the user never had a port.
  std::optional<int> openPort_;
};

}  // namespace orv
