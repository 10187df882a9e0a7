// orv-tool dat export --csv and dat stats.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/atomicfile.h"
#include "measure/datalog_fixture.h"
#include "orvtool/commands.h"
#include "temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

struct Ran {
  int status;
  std::string out;
  std::string err;
};

// Same in-process runner as the other tool tests, with the status and both streams captured.
Ran Tool(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = tool::Run(args, out, err);
  return {status, out.str(), err.str()};
}

class TablesTest : public ::testing::Test {
 protected:
  // Writes the default fixture, two samples at 50 ms, as run.dat. dir is declared before dat, so
  // it is initialised first and dat can be built from its path.
  TablesTest() {
    test::DatFixture f;  // two samples at 50 ms
    const auto bytes = f.Build();
    std::ofstream(dat, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  test::TempDir dir;
  fs::path dat = dir.path() / "run.dat";
};

TEST_F(TablesTest, CsvToStandardOutputOrToAFile) {
  const Ran shown = Tool({"dat", "export", dat.string(), "--csv"});
  EXPECT_EQ(shown.status, 0) << shown.err;
  // Without an output path the CSV goes to standard output: a header with units in UTF-8, then one
  // row per sample, with time to three decimals and values to two.
  EXPECT_EQ(shown.out,
            "Time [s],Engine speed [rpm],Coolant [\xC2\xB0"
            "C]\n0.000,800.00,-1.00\n0.050,801.00,90.00\n");

  const fs::path csv = dir.path() / "late.csv";
  // --from 0.05 keeps the sample at exactly 0.05 s, so the start is inclusive; the last word is
  // the output file.
  const Ran saved = Tool({"dat", "export", dat.string(), "--csv", "--from", "0.05", csv.string()});
  EXPECT_EQ(saved.status, 0) << saved.err;
  const auto bytes = ReadFileHead(csv, 1 << 16).value_or(std::vector<std::uint8_t>{});
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            "Time [s],Engine speed [rpm],Coolant [\xC2\xB0"
            "C]\n0.050,801.00,90.00\n");
}

TEST_F(TablesTest, StatsAsJson) {
  const Ran r = Tool({"dat", "stats", dat.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["samples"], 2);
  EXPECT_EQ(j["channels"][0]["name"], "Engine speed");
  EXPECT_DOUBLE_EQ(j["channels"][0]["max"].get<double>(), 801.0);
  EXPECT_DOUBLE_EQ(j["channels"][0]["time_of_max"].get<double>(), 0.05);
  EXPECT_DOUBLE_EQ(j["channels"][1]["min"].get<double>(), -1.0);
  // Coolant mean of -1 and 90: (-1 + 90) / 2 = 44.5.
  EXPECT_DOUBLE_EQ(j["channels"][1]["mean"].get<double>(), 44.5);

  // A window past the end keeps no samples, so the count is 0 and each minimum comes out as JSON
  // null.
  const auto empty = nlohmann::json::parse(Tool({"dat", "stats", dat.string(), "--from", "9"}).out);
  EXPECT_EQ(empty["samples"], 0);
  EXPECT_TRUE(empty["channels"][0]["min"].is_null());
}

// A recording cut short in its fourth of five samples: without --partial every command says how
// many samples are whole and fails; with it, each works on the three whole samples.
TEST_F(TablesTest, ACutFileWithAndWithoutPartial) {
  test::DatFixture f;
  // Five samples of two channels take 4 bytes each. Cutting 6 bytes removes all of the fifth
  // sample and half of the fourth, which leaves 3 whole.
  f.sampleCount = 5;
  f.durationMs = 250;
  f.samples = {3200, 1, 3204, 2, 3208, 3, 3212, 4, 3216, 5};
  const auto bytes = f.Build();
  const fs::path cut = dir.path() / "cut.dat";
  std::ofstream(cut, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size() - 6));
  const std::string note = "orv-tool: " + cut.string() +
                           ": cut short: 3 of 5 samples are whole (--partial reads them)\n";

  // info fails with status 1 but still prints the header JSON, with SampleCount lowered to the 3
  // whole samples.
  const Ran info = Tool({"dat", "info", cut.string()});
  EXPECT_EQ(info.status, 1);
  EXPECT_EQ(info.err, note);
  EXPECT_EQ(nlohmann::json::parse(info.out)["SampleCount"], 3);

  const fs::path txt = dir.path() / "cut.txt";
  const fs::path csv = dir.path() / "cut.csv";
  struct Case {
    std::vector<std::string> args;
  };
  const Case refused[] = {
      {{"dat", "export", cut.string()}},
      {{"dat", "export", cut.string(), "--csv", csv.string()}},
      {{"dat", "stats", cut.string()}},
  };
  // Each refused command must write exactly the note and no output file, whether the target is the
  // derived .txt or a named .csv.
  for (const Case& c : refused) {
    const Ran r = Tool(c.args);
    EXPECT_EQ(r.status, 1) << c.args[1];
    EXPECT_EQ(r.err, note) << c.args[1];
  }
  EXPECT_FALSE(fs::exists(txt));
  EXPECT_FALSE(fs::exists(csv));

  // --partial may come before the file. The text export goes to cut.txt by default, tab-separated
  // with a trailing tab, and it stops at 0.100 s.
  const Ran text = Tool({"dat", "export", "--partial", cut.string()});
  ASSERT_EQ(text.status, 0) << text.err;
  const auto exported = ReadFileHead(txt, 1 << 16).value_or(std::vector<std::uint8_t>{});
  const std::string body(exported.begin(), exported.end());
  EXPECT_NE(body.find("0.100\t802.00\t3.00\t\n"), std::string::npos) << body;
  EXPECT_EQ(body.find("0.150"), std::string::npos) << body;

  // The CSV keeps the three whole samples, from time 0 to 0.100.
  const Ran shown = Tool({"dat", "export", cut.string(), "--csv", "--partial"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out,
            "Time [s],Engine speed [rpm],Coolant [\xC2\xB0"
            "C]\n0.000,800.00,1.00\n0.050,801.00,2.00\n0.100,802.00,3.00\n");

  // The maximum is taken over the three whole samples only, so it is 802.
  const Ran stats = Tool({"dat", "stats", "--partial", cut.string()});
  ASSERT_EQ(stats.status, 0) << stats.err;
  const auto j = nlohmann::json::parse(stats.out);
  EXPECT_EQ(j["samples"], 3);
  EXPECT_DOUBLE_EQ(j["channels"][0]["max"].get<double>(), 802.0);
}

TEST_F(TablesTest, BadFilesAndWrongCommandLines) {
  const fs::path junk = dir.path() / "junk.dat";
  std::ofstream(junk) << std::string(600, 'A');
  const fs::path out = dir.path() / "out.csv";
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // Status 1 covers a file that is not a recording and a missing file. Status 2 covers a negative
  // start, a start after the end, --csv given to stats and a stray word.
  const Case cases[] = {
      {{"dat", "export", junk.string(), "--csv", out.string()}, 1},
      {{"dat", "stats", junk.string()}, 1},
      {{"dat", "stats", (dir.path() / "missing.dat").string()}, 1},
      {{"dat", "export", dat.string(), "--csv", "--from", "-1"}, 2},
      {{"dat", "export", dat.string(), "--csv", "--from", "2", "--to", "1"}, 2},
      {{"dat", "stats", dat.string(), "--csv"}, 2},
      {{"dat", "stats", dat.string(), "extra"}, 2},
  };
  for (const Case& c : cases) {
    const Ran r = Tool(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[1] << " " << c.args.back();
    EXPECT_FALSE(r.err.empty());
    // out.csv is the target of the first case only, but checking after every case shows that none
    // leaves it behind.
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace
}  // namespace orv
