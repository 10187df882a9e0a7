// The chart options file beside the store.

#include "common/chartoptions.h"

#include <gtest/gtest.h>

#include <fstream>

#include "temp_dir.h"

namespace orv {
namespace {

TEST(ChartOptions, ReadsWhatItWroteAndDefaultsOtherwise) {
  test::TempDir dir;
  const auto path = ChartOptionsPath(dir.path() / "store");
  EXPECT_EQ(path, dir.path() / "chart.ini");
  EXPECT_FALSE(ReadChartOptions(path).peaks);  // no file yet
  ASSERT_TRUE(SaveChartOptions(path, ChartOptions{true}));
  EXPECT_TRUE(ReadChartOptions(path).peaks);
  ASSERT_TRUE(SaveChartOptions(path, ChartOptions{false}));
  EXPECT_FALSE(ReadChartOptions(path).peaks);

  struct Case {
    const char* text;
    bool peaks;
  };
  const Case cases[] = {
      {"peaks=1\r\n", true},         {"colour=2\npeaks=1", true}, {"peaks=yes\n", false},
      {"peaks=1\npeaks=0\n", false}, {"\x00\xFF", false},         {"PEAKS=1\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::ofstream(path, std::ios::trunc) << c.text;
    EXPECT_EQ(ReadChartOptions(path).peaks, c.peaks);
  }
  // A folder that cannot take the file.
  EXPECT_FALSE(SaveChartOptions(dir.path() / "missing" / "chart.ini", ChartOptions{true}));
}

}  // namespace
}  // namespace orv
