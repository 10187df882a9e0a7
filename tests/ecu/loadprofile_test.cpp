// The 3D load profile: the block layout, the table text, and what an ECU without it gives.

#include "ecu/loadprofile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ecusim/ecumodel.h"
#include "ecusim/sim_line.h"
#include "ecusim/simportdriver.h"
#include "link/exchange.h"
#include "recorders.h"

namespace orv {
namespace {

using Lines = std::vector<std::string>;
// ReadLoadProfileText returns this line alone whenever any block cannot be read.
const std::string kNotice = "This R5-CU does not support 3D load profile.";

// The word is stored low byte first: 800 = 0x0320 gives 0x20 at offset and 0x03 at offset + 1, as
// in blocks[0][1] and [2].
void PutWord(LoadProfileBlock& block, std::size_t offset, std::uint16_t value) {
  block[offset] = static_cast<std::uint8_t>(value & 0xFF);
  block[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Block 0 holds its rpm word at bytes 1-2, the beta bytes at 5 + 3j and the cell words at 6 + 3j.
// A cell is its raw word in sixteenths, so 0x10 shows as 1.000. The row labels come from block 0's
// beta bytes 0, 20, …, 80, so the last row reads >=80%.
TEST(LoadProfileText, ExampleBlock) {
  LoadProfileBlocks blocks{};
  blocks[0][1] = 0x20;
  blocks[0][2] = 0x03;  // 800 rpm
  for (int j = 0; j < 5; ++j)
    blocks[0][5 + 3 * j] = static_cast<std::uint8_t>(20 * j);
  blocks[0][6] = 0x10;  // load class 0: 16 sixteenths
  const Lines lines = LoadProfileLines(DecodeLoadProfile(blocks), '.');
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "beta\\rpm\t>=800\t>=0\t>=0\t>=0\t>=0");
  EXPECT_EQ(lines[1], ">=0%\t1.000\t0.000\t0.000\t0.000\t0.000");
  EXPECT_EQ(lines[5], ">=80%\t0.000\t0.000\t0.000\t0.000\t0.000");
}

TEST(LoadProfileText, AllZero) {
  const Lines lines = LoadProfileLines(DecodeLoadProfile(LoadProfileBlocks{}), '.');
  EXPECT_EQ(
      lines,
      (Lines{"beta\\rpm\t>=0\t>=0\t>=0\t>=0\t>=0", ">=0%\t0.000\t0.000\t0.000\t0.000\t0.000",
             ">=0%\t0.000\t0.000\t0.000\t0.000\t0.000", ">=0%\t0.000\t0.000\t0.000\t0.000\t0.000",
             ">=0%\t0.000\t0.000\t0.000\t0.000\t0.000",
             ">=0%\t0.000\t0.000\t0.000\t0.000\t0.000"}));
}

// Each raw word is divided by 16 and shown with three decimals, so 1 gives 0.0625 → 0.063, 3 gives
// 0.1875 → 0.188 and 65535 gives 4095.9375 → 4095.938. The separator replaces the point. Offset 6
// + 3·4 places the word in the last row and the third column, which is block 2.
TEST(LoadProfileText, CellValues) {
  const struct {
    std::uint16_t raw;
    char separator;
    std::string text;
  } cases[] = {
      {0, '.', "0.000"},        {1, '.', "0.063"},        {3, '.', "0.188"},
      {16, '.', "1.000"},       {4096, '.', "256.000"},   {65535, '.', "4095.938"},
      {65535, ',', "4095,938"}, {40000, '.', "2500.000"},
  };
  for (const auto& c : cases) {
    LoadProfileBlocks blocks{};
    PutWord(blocks[2], 6 + 3 * 4, c.raw);  // speed class 2, load class 4
    const Lines lines = LoadProfileLines(DecodeLoadProfile(blocks), c.separator);
    const std::string zero = std::string("0") + c.separator + "000";
    EXPECT_EQ(lines[5], ">=0%\t" + zero + "\t" + zero + "\t" + c.text + "\t" + zero + "\t" + zero)
        << c.raw;
  }
}

// The decoded cell is indexed [row j][block r]. A raw word of 16·(10j + r) decodes to 10j + r.
// lines[3] is row j = 2, labelled by beta[2] = 12. The 0xEE bytes at 0, 3 and 4 must not show up
// anywhere.
TEST(LoadProfileDecode, BlocksAreSpeedClassesAndRowsAreLoadClasses) {
  LoadProfileBlocks blocks{};
  for (int r = 0; r < 5; ++r) {
    PutWord(blocks[r], 1, static_cast<std::uint16_t>(1000 + r));
    for (int j = 0; j < 5; ++j) {
      // Beta bytes of the other blocks are not the row labels.
      blocks[r][5 + 3 * j] = static_cast<std::uint8_t>(r == 0 ? 10 + j : 99);
      PutWord(blocks[r], 6 + 3 * j, static_cast<std::uint16_t>(16 * (10 * j + r)));
    }
    blocks[r][0] = blocks[r][3] = blocks[r][4] = 0xEE;  // unused bytes
  }
  const LoadProfile p = DecodeLoadProfile(blocks);
  for (int r = 0; r < 5; ++r)
    EXPECT_EQ(p.rpm[r], 1000 + r);
  for (int j = 0; j < 5; ++j) {
    EXPECT_EQ(p.beta[j], 10 + j);
    for (int r = 0; r < 5; ++r)
      EXPECT_EQ(p.cell[j][r], 10.0f * j + r) << j << "," << r;
  }
  const Lines lines = LoadProfileLines(p, '.');
  EXPECT_EQ(lines[0], "beta\\rpm\t>=1000\t>=1001\t>=1002\t>=1003\t>=1004");
  EXPECT_EQ(lines[3], ">=12%\t20.000\t21.000\t22.000\t23.000\t24.000");
}

struct Line {
  FakeClock clock;
  sim::EcuModel ecu{clock};
  sim::SimulatedPortDriver port{clock, ecu, 1};
  RecordingMessageBoxes boxes;
  Exchange exchange{boxes};

  Line() { test::OpenOnCom1(port, exchange); }
  // The command bytes of every frame the ECU received (its byte 2: the block asked for).
  std::vector<int> BlocksAsked() const {
    std::vector<int> out;
    for (const auto& f : port.Requests()) {
      EXPECT_EQ(f, (std::vector<std::uint8_t>{0x09, 0x8A, f[2], 0x00, 0x00,
                                              static_cast<std::uint8_t>(0x93 + f[2])}));
      out.push_back(f[2]);
    }
    return out;
  }
};

// Blocks 0 to 4 are asked for once each and in order. The idle row divides by 16: 1928 gives
// 120.5, 323 gives 20.1875 → 20.188, 130 gives 8.125, 48 gives 3 and 19 gives 1.1875 → 1.188.
TEST(LoadProfileRead, FiveBlocksFromTheECU) {
  Line line;
  const Lines lines = ReadLoadProfileText(line.exchange, '.');
  EXPECT_EQ(line.BlocksAsked(), (std::vector<int>{0, 1, 2, 3, 4}));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "beta\\rpm\t>=800\t>=1100\t>=1400\t>=1700\t>=2000");
  // The simulated engine's idle row: 1928, 323, 130, 48 and 19 sixteenths.
  EXPECT_EQ(lines[1], ">=0%\t120.500\t20.188\t8.125\t3.000\t1.188");
  EXPECT_EQ(lines[5].substr(0, 5), ">=80%");
}

TEST(LoadProfileRead, AnyFailedBlockGivesTheNoticeAlone) {
  struct Case {
    const char* what;
    bool supported;
    sim::Faults faults;
    std::vector<int> asked;
  };
  sim::Faults none, fourthLost, silent, refused;
  fourthLost.vanishAfter = 3;
  silent.dropReplies = true;
  refused.errorByte = 0x2F;
  // A failing block is asked for 20 times, and reading stops there. With vanishAfter 3, blocks 0
  // to 2 succeed and block 3 is then tried 20 times. In no case is a box or the link-lost window
  // shown.
  const std::vector<int> first(20, 0);
  std::vector<int> upToFourth{0, 1, 2};
  upToFourth.insert(upToFourth.end(), 20, 3);
  const Case cases[] = {
      {"unknown command", false, none, first},
      {"fourth block lost", true, fourthLost, upToFourth},
      {"no answer", true, silent, first},
      {"error byte", true, refused, first},
  };
  for (const Case& c : cases) {
    Line line;
    line.ecu.Config().loadProfileSupported = c.supported;
    line.ecu.SetFaults(c.faults);
    EXPECT_EQ(ReadLoadProfileText(line.exchange, '.'), Lines{kNotice}) << c.what;
    EXPECT_EQ(line.BlocksAsked(), c.asked) << c.what;
    EXPECT_FALSE(line.exchange.LinkLostShown) << c.what;
    EXPECT_TRUE(line.boxes.boxes.empty()) << c.what;
  }
}

}  // namespace
}  // namespace orv
