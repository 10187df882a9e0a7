/*
 * Reads the load profile one speed-class block at a time and keeps the five only when every
 * request was answered. It then decodes them into rpm thresholds, beta row labels and cells before
 * formatting the table lines.
 */
#include "ecu/loadprofile.h"

// The 3D load profile: its five blocks read from the ECU, decoded into the table, and written as
// text lines.

#include "base/lebytes.h"
#include "base/picture.h"
#include "common/catalogue.h"

namespace orv {

namespace {

constexpr std::size_t kRpmOffset = 1;
constexpr std::size_t kBetaOffset = 5;
constexpr std::size_t kCellOffset = 6;
constexpr std::size_t kClassStride = 3;

// A word whose high byte would lie past the block's end reads as 0, so nothing is read beyond it;
// offset 19 in a 20-byte block gives 0.
std::uint16_t Word(const LoadProfileBlock& block, std::size_t offset) {
  if (offset + 1 >= block.size()) return 0;
  return LoadLe16(block.data() + offset);
}

}  // namespace

std::optional<LoadProfileBlocks> ReadLoadProfileBlocks(Exchange& exchange) {
  LoadProfileBlocks blocks{};
  for (int r = 0; r < kLoadProfileClasses; ++r) {
    const std::optional<LoadProfileBlock> block =
        AskLoadProfileBlock(exchange, static_cast<std::uint8_t>(r));
    if (!block) return std::nullopt;
    blocks[r] = *block;
  }
  return blocks;
}

LoadProfile DecodeLoadProfile(const LoadProfileBlocks& blocks) {
  LoadProfile p;
  for (int j = 0; j < kLoadProfileClasses; ++j)
    p.beta[j] = blocks[0][kBetaOffset + kClassStride * j];
  for (int r = 0; r < kLoadProfileClasses; ++r) {
    p.rpm[r] = Word(blocks[r], kRpmOffset);
    for (int j = 0; j < kLoadProfileClasses; ++j)
      p.cell[j][r] = static_cast<float>(Word(blocks[r], kCellOffset + kClassStride * j) * 0.0625);
  }
  return p;
}

std::vector<std::string> LoadProfileLines(const LoadProfile& profile, char decimalSeparator) {
  std::vector<std::string> lines;
  std::string header(Msg(msgLp3dAxes));
  for (int r = 0; r < kLoadProfileClasses; ++r)
    header += "\t>=" + std::to_string(profile.rpm[r]);
  lines.push_back(std::move(header));
  for (int j = 0; j < kLoadProfileClasses; ++j) {
    std::string row = ">=" + std::to_string(profile.beta[j]) + "%";
    for (int r = 0; r < kLoadProfileClasses; ++r)
      row += "\t" + FormatPicture(profile.cell[j][r], "###0.000", decimalSeparator);
    lines.push_back(std::move(row));
  }
  return lines;
}

std::vector<std::string> ReadLoadProfileText(Exchange& exchange, char decimalSeparator) {
  const auto blocks = ReadLoadProfileBlocks(exchange);
  // Any failed block gives the single not-supported line, never a partial table.
  if (!blocks) return {std::string(Msg(msgLp3dNotSupported))};
  return LoadProfileLines(DecodeLoadProfile(*blocks), decimalSeparator);
}

}  // namespace orv
