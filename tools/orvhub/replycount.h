#pragma once
// How many bytes the ECU sends after the echo of a request: the hub reads exactly that many, as
// the program does, instead of waiting for the line to fall quiet.

#include <cstdint>
#include <optional>
#include <span>

namespace orv::hub {

// The reply length after the echo of a known request; nothing for a request the ECU's command
// table does not have.
std::optional<unsigned> ReplyCountFor(std::span<const std::uint8_t, 6> request);

}  // namespace orv::hub
