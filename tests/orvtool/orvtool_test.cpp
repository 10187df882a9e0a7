/*
 * Drives the orv-tool commands in process through tool::Run, capturing standard output and error
 * in string streams, and checks the list, grf and dat commands against files written into a
 * temporary folder. Each test builds its input in memory (a ParamList, a TSetClass or a
 * DatFixture), encodes it and writes it with WriteFileAtomic before the tool reads it. Success
 * means status 0 with JSON or a file as output. A bad file gives status 1 with one error line and
 * a wrong command line gives status 2, in neither case with standard output or an output file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/atomicfile.h"
#include "lists/graphset.h"
#include "lists/paramlist.h"
#include "measure/datalog_fixture.h"
#include "orvtool/commands.h"
#include "orvtool/jsonio.h"
#include "temp_dir.h"

namespace orv {
namespace {

// Result of one in-process run: the status tool::Run returned and everything it wrote to each
// stream.
struct Ran {
  int status;
  std::string out;
  std::string err;
};

// Runs the tool without starting a process, so the tests see its exact standard output and error
// text.
Ran RunTool(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = tool::Run(args, out, err);
  return {status, out.str(), err.str()};
}

// Reads at most 16 MiB (1 << 24); a missing or unreadable file gives an empty vector, which never
// equals a non-empty expectation.
std::vector<std::uint8_t> Bytes(const std::filesystem::path& p) {
  return ReadFileHead(p, 1 << 24).value_or(std::vector<std::uint8_t>{});
}

// The temporary ofstream is flushed and closed at the end of the statement, so the text is on disk
// before the tool reads it.
void Put(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p) << text;
}

// A small list as the program writes one: three parameters, an 8-bit name, scales that do not
// survive a careless float round trip, a second limitation block.
ParamList SmallList() {
  ParamList l;
  l.loaded = true;
  l.key = 0x5A17C3E1;
  l.blockVersion = 520;
  l.ListFormat = 100;
  l.params = {
      {"Engine speed", 0xF400, "n", 2, false, 0, "rpm", "rpm", 1000, 0},
      {"Coolant temperature", 0xF420, "T_cool", 2, true, 4,
       "\xb0"
       "C",
       "\xb0"
       "F",
       1800, 32},
      {"Fan on", 0xF460, "Fan", 0, false, 4, "", "", 1000, 0},
  };
  // Each error entry gets its own text and the number 1000 + i, so entries swapped or dropped on
  // the round trip show up as differing bytes.
  for (std::size_t i = 0; i < l.errors.size(); ++i)
    l.errors[i] = {"Error " + std::to_string(i), "Reason " + std::to_string(i),
                   static_cast<std::int32_t>(1000 + i)};
  // Slots cycle through the three parameters (i % 3), only the first three are selected and only
  // slot 0 uses axis 1; the stored scale 29 + 7 * i gives slot 0 the 29 that the dump is expected
  // to show as 0.29.
  for (std::size_t i = 0; i < kListSlots; ++i) {
    l.SlotParam[i] = static_cast<std::int32_t>(i % 3);
    l.graphSet.Select[i] = i < 3 ? 1 : 0;
    l.graphSet.Axis[i] = i == 0 ? 1 : 0;
    l.graphSet.Scale[i] = ScaleFromStored(static_cast<std::uint32_t>(29 + 7 * i));
    l.graphSet.Displ[i] = static_cast<std::int32_t>(i);
    l.graphSet.Color[i] = 0x00FF00 + static_cast<std::int32_t>(i);
    l.graphSet.LineStyle[i] = static_cast<std::uint8_t>(i % 4);
  }
  l.graphSet.OneForAll = 1;
  l.LimitAddress = 0xF462;
  l.LimitCount = 4;
  l.LimitTexts[0] = "Full load curve";
  l.LimitTexts[1] = "Smoke limiter";
  l.LimitTexts[2] = "Vehicle speed limit";
  l.LimitTexts[3] = "Cold engine";
  return l;
}

// The encoded bytes are kept, dumped to JSON and built back; equality of the two byte vectors is
// the whole round-trip check.
TEST(OrvTool, ListDumpThenBuildGivesTheSameBytes) {
  test::TempDir dir;
  const auto lst = dir.path() / "Ver_520.dls";
  const std::vector<std::uint8_t> original = EncodeLst(SmallList());
  ASSERT_TRUE(WriteFileAtomic(lst, original));

  const Ran dump = RunTool({"list", "dump", lst.string()});
  ASSERT_EQ(dump.status, 0) << dump.err;
  const auto json = tool::Json::parse(dump.out);
  EXPECT_EQ(json["Parameters"][1]["MetricUnit"], "\u00b0C");  // 8-bit text as UTF-8
  EXPECT_EQ(json["Slots"][0]["Scale"], 0.29);                 // read and written back unchanged
  EXPECT_EQ(json["LimitTexts"][2], "Vehicle speed limit");

  // The dump output goes to build unchanged, so the JSON text is the only thing carried from one
  // run to the other.
  Put(dir.path() / "list.json", dump.out);
  const auto rebuilt = dir.path() / "rebuilt.lst";
  const Ran build =
      RunTool({"list", "build", (dir.path() / "list.json").string(), rebuilt.string()});
  ASSERT_EQ(build.status, 0) << build.err;
  EXPECT_EQ(Bytes(rebuilt), original);
}

TEST(OrvTool, BadInputIsRefusedWithOneLineAndNoOutput) {
  test::TempDir dir;
  Put(dir.path() / "junk.lst", "Tramlix parameter listing. Dont change!xx");
  Put(dir.path() / "broken.json", "{\"Key\": ");
  Put(dir.path() / "short.json", "{\"Key\": 1}");
  const auto out = dir.path() / "out.lst";
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // Status 1 marks a file that cannot be read or is not valid; status 2 marks a command line the
  // tool refuses, such as a missing subcommand or an unknown command.
  const Case cases[] = {
      {{"list", "dump", (dir.path() / "junk.lst").string()}, 1},
      {{"list", "dump", (dir.path() / "missing.lst").string()}, 1},
      {{"list", "build", (dir.path() / "broken.json").string(), out.string()}, 1},
      {{"list", "build", (dir.path() / "short.json").string(), out.string()}, 1},
      {{"grf", "dump", (dir.path() / "broken.json").string()}, 1},
      {{"list"}, 2},
      {{"frobnicate", "x", "y"}, 2},
  };
  for (const auto& c : cases) {
    const Ran r = RunTool(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_TRUE(r.out.empty()) << c.args[0];
    if (c.status == 1) {
      // Only file errors are held to a single line; usage errors are checked just for status and
      // empty standard output.
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // out.lst is the target of both build cases; checking after every case shows that a failed
    // build leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

TEST(OrvTool, GraphSetDump) {
  test::TempDir dir;
  TSetClass set;
  // The title holds single 8-bit bytes, and the dump is expected to give them back as UTF-8.
  set.Title = "Run 7 \xe9t\xe9";
  set.Select[3] = 1;
  // Stored 250 is expected back as 2.5 in the JSON and colour 0x0000FF as 255.
  set.Scale[3] = ScaleFromStored(250);
  set.Color[3] = 0x0000FF;
  const auto grf = dir.path() / "a.grf";
  ASSERT_TRUE(WriteFileAtomic(grf, EncodeGraphSetBlock(set)));
  const Ran r = RunTool({"grf", "dump", grf.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = tool::Json::parse(r.out);
  EXPECT_EQ(j["Title"], "Run 7 \u00e9t\u00e9");
  EXPECT_EQ(j["Channels"][3]["Select"], 1);
  EXPECT_EQ(j["Channels"][3]["Scale"], 2.5);
  EXPECT_EQ(j["Channels"][3]["Color"], 255);
}

// Every version of data log file: the header as JSON, and the text export where asked.
TEST(OrvTool, DataLogInfoAndExport) {
  test::TempDir dir;
  for (int version : {10, 11, 12, 13, 14}) {
    test::DatFixture fixture;
    fixture.version = version;
    // Two samples of two channels each, matching the SampleCount and ChannelCount of 2 checked
    // below.
    fixture.samples = {400, 20, 3200, 85};
    const auto dat = dir.path() / ("run" + std::to_string(version) + ".dat");
    ASSERT_TRUE(WriteFileAtomic(dat, fixture.Build()));

    const Ran info = RunTool({"dat", "info", dat.string()});
    ASSERT_EQ(info.status, 0) << version << info.err;
    const auto j = tool::Json::parse(info.out);
    EXPECT_EQ(j["FormatVersion"], version);
    EXPECT_EQ(j["SampleCount"], 2);
    EXPECT_EQ(j["ChannelCount"], 2);
    EXPECT_EQ(j["Channels"][1]["MetricUnit"], "\u00b0C");

    // Without an output name the export goes beside the recording as run<version>.txt; with a name
    // it goes to that path, and both files must hold the same bytes.
    const Ran exported = RunTool({"dat", "export", dat.string()});
    ASSERT_EQ(exported.status, 0) << version << exported.err;
    const auto txt = dir.path() / ("run" + std::to_string(version) + ".txt");
    EXPECT_TRUE(std::filesystem::exists(txt));
    const auto named = dir.path() / "named.txt";
    ASSERT_EQ(RunTool({"dat", "export", dat.string(), named.string()}).status, 0);
    EXPECT_EQ(Bytes(named), Bytes(txt));
  }
  // A file of the wrong kind: one line, no output file.
  Put(dir.path() / "junk.dat", "not a recording");
  const Ran bad = RunTool({"dat", "export", (dir.path() / "junk.dat").string()});
  EXPECT_EQ(bad.status, 1);
  // The whole error text is fixed: program name, path, then the message, as a single line.
  EXPECT_EQ(bad.err,
            "orv-tool: " + (dir.path() / "junk.dat").string() + ": This is not a file of data!\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "junk.txt"));
}

}  // namespace
}  // namespace orv
