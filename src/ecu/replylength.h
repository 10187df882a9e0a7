#pragma once
// How many bytes the ECU sends after the echo of each request: one table for the commands that
// send the requests and for the communication server, which reads exactly that many off the line
// instead of waiting for it to fall quiet.

#include <cstdint>
#include <span>

#include "link/exchange.h"
#include "link/sharedblock.h"

namespace orv {

// The longest reply after the echo that fits everywhere a reply goes: the shared block's length
// byte counts the echo too (at most 255), and the reply buffer holds 256 bytes.
inline constexpr unsigned kMaxReplyCount = static_cast<unsigned>(kBlockMaxReply - kRequestSize);
static_assert(kMaxReplyCount + kRequestSize <= kReplyBufferSize);

struct ReplyLength {
  enum class Kind {
    Known,    // the command table gives the length: `count`
    Unknown,  // a request the table does not have
    TooLong,  // a known request whose reply could not fit: it must not be sent
  };
  Kind kind = Kind::Unknown;
  unsigned count = 0;  // bytes after the echo; 0 unless Known

  bool operator==(const ReplyLength&) const = default;
};

// The reply length of a request, from bytes 0 to 4 (the checksum byte is not looked at). Every
// length that depends on the request's own bytes (the sample request's word count) is checked
// against kMaxReplyCount.
ReplyLength ReplyLengthOf(std::span<const std::uint8_t, kRequestSize> request);

}  // namespace orv
