/*
 * Tests two parts of the simulator: the frame splitter that cuts the incoming byte stream into
 * six-byte requests, and the command-line parser for the simulator's options. Each splitter case
 * pushes its chunks as reads would deliver them, takes every frame ready after each push, and then
 * takes what is handed over once the line is quiet. The case then checks the count of discarded
 * bytes.
 */
#include "ecusim/framesplitter.h"

#include <gtest/gtest.h>

#include <vector>

#include "ecusim/simoptions.h"

namespace orv::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// In both frames the last byte is the low byte of the sum of the first five, for example 0x09 +
// 0x80 = 0x89.
const Bytes kIdentify = {0x09, 0x80, 0x00, 0x00, 0x00, 0x89};
const Bytes kErrors = {0x09, 0x83, 0x00, 0x00, 0x00, 0x8C};

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

// What the ECU takes out of a stream: the frames handed over while bytes keep coming, then
// what is handed over once the line has fallen quiet.
TEST(SimFrameSplitter, CutsTheStreamIntoRequestsAndSkipsNoise) {
  struct Case {
    const char* name;
    std::vector<Bytes> chunks;  // as the reads deliver them
    std::vector<Bytes> frames;
    std::vector<Bytes> whenQuiet;
    std::size_t dropped;
  };
  Bytes badSum = kIdentify;
  // One less than the sum, so the frame no longer checks out and is held until the line falls
  // quiet.
  badSum[5] = 0x88;
  const Case cases[] = {
      {"one frame", {kIdentify}, {kIdentify}, {}, 0},
      {"two frames in one read", {Cat({kIdentify, kErrors})}, {kIdentify, kErrors}, {}, 0},
      {"frame split over reads", {{0x09, 0x80, 0x00}, {0x00, 0x00, 0x89}}, {kIdentify}, {}, 0},
      {"noise before a frame", {Cat({{0x55, 0xAA}, kIdentify})}, {kIdentify}, {}, 2},
      {"bad checksum answered after the quiet", {badSum}, {}, {badSum}, 0},
      {"incomplete frame dropped after the quiet", {{0x09, 0x80, 0x00}}, {}, {}, 3},
      {"cut-off frame then a good one", {Cat({{0x09, 0x83, 0x00}, kIdentify})}, {kIdentify}, {}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameSplitter splitter;
    std::vector<Bytes> frames;
    for (const Bytes& chunk : c.chunks) {
      splitter.Push(chunk);
      // This drains in a loop because one read can carry two whole frames.
      while (auto f = splitter.Next())
        frames.emplace_back(f->begin(), f->end());
    }
    EXPECT_EQ(frames, c.frames);
    std::vector<Bytes> quiet;
    // The break stops the loop once nothing more is handed over. The Pending check that follows
    // then shows that leftover partial bytes were discarded rather than kept.
    while (splitter.Pending() > 0) {
      auto f = splitter.NextWhenQuiet();
      if (!f) break;
      quiet.emplace_back(f->begin(), f->end());
    }
    EXPECT_EQ(quiet, c.whenQuiet);
    EXPECT_EQ(splitter.Pending(), 0u);
    // Counts bytes, not frames: two bytes of noise, or the three bytes of a cut-off frame.
    EXPECT_EQ(splitter.Dropped(), c.dropped);
  }
}

TEST(SimOptions, ReadsTheCommandLine) {
  SimOptions o;
  // An empty string means the parse succeeded; any other string is the error.
  ASSERT_EQ(ParseSimOptions({"--block-version", "482", "--no-vin", "--error-byte", "3F",
                             "--vanish-after", "5", "--link", "/tmp/com1", "--instant", "-v",
                             "--drop", "--echo-only", "--bad-checksum", "--freeze-time"},
                            o),
            "");
  EXPECT_EQ(o.ecu.blockVersion, 482);
  EXPECT_FALSE(o.ecu.vinProgrammed);
  EXPECT_EQ(o.faults.errorByte, std::optional<std::uint8_t>(0x3F));
  EXPECT_EQ(o.faults.vanishAfter, 5u);
  EXPECT_EQ(o.link, "/tmp/com1");
  EXPECT_TRUE(o.instant && o.verbose && o.faults.dropReplies && o.faults.echoOnly &&
              o.faults.badChecksum && o.faults.freezeTime);

  SimOptions hex;
  ASSERT_EQ(ParseSimOptions({"--error-byte", "0x6f"}, hex), "");
  EXPECT_EQ(hex.faults.errorByte, std::optional<std::uint8_t>(0x6F));

  // Error bytes are read as hex, as with "3F", so "100" means 0x100, which does not fit in a byte.
  const std::vector<std::vector<std::string>> bad = {
      {"--block-version", "70000"},
      {"--block-version"},
      {"--error-byte", "100"},
      {"--error-byte", "zz"},
      {"--vanish-after", "0"},
      {"--vanish-after", "-1"},
      {"--hang-up-after", "0"},
      {"--link"},
      {"--frobnicate"},
  };
  for (const auto& args : bad) {
    SimOptions o2;
    EXPECT_NE(ParseSimOptions(args, o2), "") << testing::PrintToString(args);
  }
}

}  // namespace
}  // namespace orv::sim
