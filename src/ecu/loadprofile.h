#pragma once
// The ECU's 3D load profile: a 5 x 5 table of time shares over five load classes (beta, %)
// and five engine-speed classes (rpm), read as five blocks of 20 bytes, one per speed class.
//
// Block layout (16-bit values low byte first):
//   1..2      rpm threshold of the block's speed class
//   5 + 3j    beta threshold of load class j (only block 0's are used, as row labels)
//   6 + 3j    cell (load class j, this speed class) in sixteenths
// The other bytes are not used.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ecu/ecucommands.h"

namespace orv {

class Exchange;

inline constexpr int kLoadProfileClasses = 5;

// LoadProfileBlock (kLoadProfileBlockBytes bytes) is what the ECU answers for one block.
using LoadProfileBlocks = std::array<LoadProfileBlock, kLoadProfileClasses>;

struct LoadProfile {
  std::array<std::uint16_t, kLoadProfileClasses> rpm{};  // by speed class r
  std::array<std::uint8_t, kLoadProfileClasses> beta{};  // by load class j
  // cell[j][r]: load class j, speed class r; the raw word times 0.0625.
  std::array<std::array<float, kLoadProfileClasses>, kLoadProfileClasses> cell{};
};

// Asks the ECU for the five blocks (request 09 8A r 00 00). Nothing when any request fails;
// the blocks read before it are dropped. A failure does not open the link-lost window.
std::optional<LoadProfileBlocks> ReadLoadProfileBlocks(Exchange& exchange);

LoadProfile DecodeLoadProfile(const LoadProfileBlocks& blocks);

// The six lines of the table, tab-separated: the header "beta\rpm" with ">=" and each rpm
// threshold, then one line per load class, ">=" beta "%" and its five cells with "###0.000".
std::vector<std::string> LoadProfileLines(const LoadProfile& profile, char decimalSeparator);

// What the load profile window shows: the six lines of the table, or the single line that
// says this ECU has no load profile.
std::vector<std::string> ReadLoadProfileText(Exchange& exchange, char decimalSeparator);

}  // namespace orv
