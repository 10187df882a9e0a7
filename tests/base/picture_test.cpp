#include "base/picture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace orv {
namespace {

struct PictureCase {
  double value;
  std::string picture;
  std::string want;
  char separator = '.';
};

void RunCases(const std::vector<PictureCase>& cases) {
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " \"" << c.picture << "\"");
    EXPECT_EQ(FormatPicture(c.value, c.picture, c.separator), c.want);
  }
}

// The pictures the program shows its values with.
TEST(FormatPictureTest, ProgramPictures) {
  RunCases({
      {12.5, "###0.00", "12.50"},
      {-1.5, "###0.00", "-1.50"},
      {0, "###0.00", "0.00"},
      {0.5, "###0.00", "0.50"},
      {1234567.891, "###0.00", "1234567.89"},  // no grouping, digits beyond the places
      {3.14159, "###0.000", "3.142"},
      {-0.0004, "###0.000", "0.000"},
      {0, "##0.0###;;0", "0"},
      {1.5, "##0.0###;;0", "1.5"},
      {100, "##0.0###;;0", "100.0"},
      {1.23456, "##0.0###;;0", "1.2346"},
      {-2.25, "##0.0###;;0", "-2.25"},
      {0.00004, "##0.0###;;0", "0"},  // rounds to zero: the zero section
      {0, "###.#;;0", "0"},
      {0.5, "###.#;;0", ".5"},  // only optional places before the point
      {12, "###.#;;0", "12"},   // no point without decimals
      {12.34, "###.#;;0", "12.3"},
      {99.96, "###.#;;0", "100"},
      {-0.04, "###.#;;0", "0"},
      {0.25, "0.0#;;0", "0.25"},
      {0, "0.0#;;0", "0"},
      {1, "0.0#;;0", "1.0"},
      {-0.3, "0.0#;;0", "-0.3"},
      {0, "##0.##", "0"},
      {2, "##0.##", "2"},
      {1.5, "##0.##", "1.5"},
      {0.001, "##0.##", "0"},
      {-3.456, "##0.##", "-3.46"},
      {3, "####0.0#", "3.0"},
      {12345.678, "####0.0#", "12345.68"},
      {-0.1, "####0.0#", "-0.1"},
      {0, "#####0.0#;;0", "0"},
      {0.001, "#####0.0#;;0", "0"},
      {7.1, "#####0.0#;;0", "7.1"},
      {0, "0.0#", "0.0"},
      {-0.001, "0.0#", "0.0"},  // no "-0.0"
      {9.995, "0.0#", "10.0"},
  });
}

// Half away from zero, on the decimal the value is written as: 2.005 is stored a hair below,
// but shows as 2.01 the way the user reads it; exact binary halves go up as well.
TEST(FormatPictureTest, RoundsHalfAwayFromZero) {
  RunCases({
      {2.005, "0.00", "2.01"},
      {-2.005, "0.00", "-2.01"},
      {0.125, "0.00", "0.13"},
      {0.5, "0", "1"},
      {2.5, "0", "3"},
      {-2.5, "0", "-3"},
      {0.005, "0.00", "0.01"},
      {0.0049999, "0.00", "0.00"},
      {1.0005, "0.000", "1.001"},
      {0.49999999999999994, "0", "0"},  // the largest double below 0.5
      {999.9999, "0.00", "1000.00"},
      {0.95, "#.#", "1"},
  });
}

TEST(FormatPictureTest, SectionsAndLiterals) {
  RunCases({
      {-1.5, "0.00;(0.00)", "(1.50)"},  // no minus of its own with a negative section
      {1.5, "0.00;(0.00)", "1.50"},
      {-1.5, "0.00;;", "-1.50"},  // empty negative section: the positive one with a minus
      {0, "0.00;neg;zero", "zero"},
      {-0.001, "0.00;neg;zero", "zero"},
      {0, "#.#;;", ""},  // empty zero section: zero as the positive section shows it
      {0, "#.#", ""},
      {1, "0;-0;z;ignored", "1"},
      {0, "0;-0;z;ignored", "z"},
      {12.34, "0.0 V", "12.3 V"},
      {5, "$#0", "$5"},
      {1234, "#0 kg", "1234 kg"},
      {42, "0000", "0042"},
      {1.5, "0", "2"},
      {12.5, ".00", "12.50"},  // no integer places: the digits go before the point
      {3, "n/a", "n/a"},
      {3, "", ""},
  });
}

TEST(FormatPictureTest, DecimalSeparator) {
  RunCases({
      {12.5, "###0.00", "12,50", ','},
      {0.5, "###.#;;0", ",5", ','},
      {12, "###.#;;0", "12", ','},
  });
}

TEST(FormatPictureTest, ExtremeValues) {
  const double inf = std::numeric_limits<double>::infinity();
  RunCases({
      {1e300, "###0.00", "1" + std::string(300, '0') + ".00"},
      {-1e300, "0", "-1" + std::string(300, '0')},
      {std::numeric_limits<double>::denorm_min(), "0.00", "0.00"},
      {-std::numeric_limits<double>::denorm_min(), "0.00;;z", "z"},
      {1e-300, "0." + std::string(300, '0'), "0." + std::string(299, '0') + "1"},
      {std::numeric_limits<double>::quiet_NaN(), "###0.00", "NAN"},
      {inf, "###0.00", "INF"},
      {-inf, "###0.00;(0.00)", "-INF"},
  });
  const std::string max = FormatPicture(std::numeric_limits<double>::max(), "0");
  EXPECT_EQ(max.size(), 309u);
  EXPECT_EQ(max.substr(0, 17), "17976931348623157");
}

}  // namespace
}  // namespace orv
