// A recording's samples as CSV and as statistics per channel.

#include "analysis/tableexport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "measure/datalog_fixture.h"
#include "measure/datalogfile.h"
#include "temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Only the interval and sample count are set, which is all SamplesBetween reads in these cases.
RecordedHeader Header(double interval, int count) {
  RecordedHeader h;
  h.Interval = interval;
  h.SampleCount = count;
  return h;
}

TEST(TableExport, SamplesOfATimeWindow) {
  struct Case {
    const char* what;
    double interval;
    std::optional<double> from, to;
    std::uint64_t first, end;
  };
  // A span is half-open, [first, end). A start picks the first sample at or after it: with a 0.05
  // interval, 0.07 gives sample 2, which is at 0.10. An end keeps samples up to and including it:
  // 0.12 keeps samples 0..2, so end is 3. With no interval, every sample is at time 0, so a start
  // of 1.0 leaves nothing.
  const Case cases[] = {
      {"whole", 0.05, {}, {}, 0, 10},
      {"from a sample's own time", 0.05, 0.05, {}, 1, 10},
      {"from between samples", 0.05, 0.07, {}, 2, 10},
      {"to a sample's own time", 0.05, {}, 0.1, 0, 3},
      {"to between samples", 0.05, {}, 0.12, 0, 3},
      {"a window between two samples", 0.05, 0.06, 0.09, 2, 2},
      {"beyond the end", 0.05, 5.0, {}, 10, 10},
      {"to beyond the end", 0.05, {}, 99.0, 0, 10},
      {"no interval: all at 0", 0.0, {}, {}, 0, 10},
      {"no interval, from later", 0.0, 1.0, {}, 0, 0},
  };
  for (const Case& c : cases) {
    const SampleSpan s = SamplesBetween(Header(c.interval, 10), c.from, c.to);
    EXPECT_EQ(s.first, c.first) << c.what;
    EXPECT_EQ(s.end, c.end) << c.what;
  }
}

TEST(TableExport, CsvFieldsAreQuotedOnlyWhenNeeded) {
  // A field is quoted only when it holds a comma, a double quote or a line break, and an inner
  // quote is doubled. A plain or empty field comes back unchanged.
  const std::pair<std::string, std::string> cases[] = {
      {"Engine speed [rpm]", "Engine speed [rpm]"},
      {"Pressure, rail [bar]", "\"Pressure, rail [bar]\""},
      {"The \"hot\" one", "\"The \"\"hot\"\" one\""},
      {"two\nlines", "\"two\nlines\""},
      {"", ""},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(CsvField(in), out) << in;
}

class TableExportFile : public ::testing::Test {
 protected:
  // Two channels, five samples at 50 ms: the speed in quarter rpm, the coolant signed.
  fs::path Write(test::DatFixture f = Fixture()) {
    // Each test writes to the same name in its own temporary folder.
    const fs::path p = dir.path() / "run.dat";
    const std::vector<std::uint8_t> bytes = f.Build();
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return p;
  }
  static test::DatFixture Fixture() {
    test::DatFixture f;
    f.sampleCount = 5;
    f.durationMs = 250;
    f.channels[0].Name = "Speed, engine";
    // The words alternate speed and coolant for each sample. Speed in quarter rpm gives 3600 / 4 =
    // 900, for example. The signed coolant word 0xFFFF is -1.
    f.samples = {3200, 20, 3600, 0xFFFF, 3000, 90, 3600, 85, 3204, 30};
    return f;
  }
  // A failed read is reported by EXPECT_TRUE. An empty header is returned so the test carries on
  // and its later checks fail visibly.
  RecordedHeader Read(const fs::path& p) {
    const DataLogHeaderResult r = ReadDataLogHeader(p);
    EXPECT_TRUE(r);
    return r ? *r.header : RecordedHeader{};
  }
  std::string Csv(const fs::path& p, SampleSpan span) {
    std::string text;
    // The callback appends each line and returns true, which lets the writer go on to the next
    // line.
    EXPECT_TRUE(WriteSamplesCsv(p, Read(p), span, [&](std::string_view line) {
      text += line;
      return true;
    }));
    return text;
  }
  test::TempDir dir;
};

TEST_F(TableExportFile, CsvHasNamesWithUnitsAndOneRowASample) {
  const fs::path p = Write();
  // Span {1, 3} gives samples 1 and 2 at 0.050 and 0.100 s. The speed's name is quoted because of
  // its comma, and each unit is added in brackets. Times get three decimals and values two.
  EXPECT_EQ(Csv(p, {1, 3}),
            "Time [s],\"Speed, engine [rpm]\",Coolant [\xC2\xB0"
            "C]\n"
            "0.050,900.00,-1.00\n"
            "0.100,750.00,90.00\n");
}

TEST_F(TableExportFile, ASampleFileThatShrankSinceItsHeaderWasReadFails) {
  const fs::path p = Write();
  const RecordedHeader h = Read(p);
  // One byte past sample 3's offset leaves samples 0..2 whole. The CSV writer must fail before
  // writing a row for 0.150 s, and the statistics must fail too.
  fs::resize_file(p, h.SampleOffset(3) + 1);  // samples 3 and 4 gone
  std::string text;
  const bool ok = WriteSamplesCsv(p, h, {0, 5}, [&](std::string_view line) {
    text += line;
    return true;
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(text.find("0.150"), std::string::npos);
  EXPECT_FALSE(ComputeChannelStats(p, h, {0, 5}));
}

TEST_F(TableExportFile, StatisticsPerChannel) {
  const fs::path p = Write();
  const RecordedHeader h = Read(p);
  // The speed values are 800, 900, 750, 900 and 801. The minimum, 750, is at 0.10 s. The maximum,
  // 900, occurs twice, and the earlier time, 0.05 s, is reported.
  const auto all = ComputeChannelStats(p, h, {0, 5});
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 2u);
  const ChannelStats& speed = (*all)[0];
  EXPECT_EQ(speed.name, "Speed, engine");
  EXPECT_EQ(speed.unit, "rpm");
  EXPECT_DOUBLE_EQ(speed.min, 750.0);
  EXPECT_DOUBLE_EQ(speed.timeOfMin, 0.1);
  EXPECT_DOUBLE_EQ(speed.max, 900.0);
  EXPECT_DOUBLE_EQ(speed.timeOfMax, 0.05);  // the first of the two
  EXPECT_DOUBLE_EQ(speed.mean, (800.0 + 900 + 750 + 900 + 801) / 5);
  const ChannelStats& coolant = (*all)[1];
  EXPECT_DOUBLE_EQ(coolant.min, -1.0);
  EXPECT_DOUBLE_EQ(coolant.max, 90.0);

  // A window over the last two samples only.
  const auto late = ComputeChannelStats(p, h, SamplesBetween(h, 0.15, {}));
  ASSERT_TRUE(late);
  EXPECT_DOUBLE_EQ((*late)[0].min, 801.0);
  EXPECT_DOUBLE_EQ((*late)[0].timeOfMin, 0.2);
  EXPECT_DOUBLE_EQ((*late)[1].mean, (85.0 + 30) / 2);

  // An empty span still gives a result for each channel, with a mean of 0 and no division by zero.
  const auto none = ComputeChannelStats(p, h, {2, 2});
  ASSERT_TRUE(none);
  EXPECT_DOUBLE_EQ((*none)[0].mean, 0.0);
}

}  // namespace
}  // namespace orv
