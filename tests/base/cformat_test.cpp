/*
 * Checks FormatTemplate, which fills a printf-like template from a list of integer or string
 * arguments. %d, %s, a precision on %d and %% are filled in, while other conversions are copied as
 * text without taking an argument. The cases cover real catalogue messages, integer edge values,
 * missing, extra and mismatched arguments, and stray or unknown % sequences.
 */
#include "base/cformat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace orv {
namespace {

// Runs the template from a heap block of exactly its length, so that reading past its end
// shows under the address sanitizer.
std::string Format(std::string_view tmpl, const std::vector<FormatArg>& a) {
  const std::vector<char> exact(tmpl.begin(), tmpl.end());
  const std::string_view t(exact.data(), exact.size());
  // The argument list is rebuilt as a braced list of matching size. Three or more arguments pass
  // only the first three.
  switch (a.size()) {
    case 0:
      return FormatTemplate(t, {});
    case 1:
      return FormatTemplate(t, {a[0]});
    case 2:
      return FormatTemplate(t, {a[0], a[1]});
    default:
      return FormatTemplate(t, {a[0], a[1], a[2]});
  }
}

struct TemplateCase {
  std::string tmpl;
  std::vector<FormatArg> args;
  std::string want;
};

void RunCases(const std::vector<TemplateCase>& cases) {
  for (const TemplateCase& c : cases) {
    SCOPED_TRACE("\"" + c.tmpl + "\"");
    EXPECT_EQ(Format(c.tmpl, c.args), c.want);
  }
}

using Int = std::int64_t;
// The most negative value checks that all 19 digits and the sign print correctly.
constexpr Int kMin = std::numeric_limits<Int>::min();

TEST(FormatTemplateTest, CatalogueTemplates) {
  RunCases({
      {"Port COM%d does not exist or is already used.",
       {Int{7}},
       "Port COM7 does not exist or is already used."},
      {"%d min.", {Int{5}}, "5 min."},
      {"Recorded at: %.2d.%.2d.%.2d", {Int{1}, Int{2}, Int{9}}, "Recorded at: 01.02.09"},
      {"%dh %dm", {Int{12}, Int{5}}, "12h 5m"},
      {"File %s not found.", {std::string("a%d.lst")}, "File a%d.lst not found."},
      {"100%% done", {}, "100% done"},
      {"%%d", {Int{5}}, "%d"},  // "%%" takes no argument
  });
}

TEST(FormatTemplateTest, IntegersAsPrintfShowsThem) {
  // A precision of 20 exceeds the 19 digits of kMin, so one zero goes after the sign. An absurdly
  // large precision still yields 64 digits, 63 zeros and then 1.
  RunCases({
      {"%d", {Int{-42}}, "-42"},
      {"%d", {Int{0}}, "0"},
      {"%.2d", {Int{-5}}, "-05"},
      {"%.2d", {Int{0}}, "00"},
      {"%.3d", {Int{123456}}, "123456"},
      {"%.0d", {Int{0}}, ""},
      {"%.d", {Int{7}}, "7"},
      {"%d", {kMin}, "-9223372036854775808"},
      {"%.20d", {kMin}, "-09223372036854775808"},
      {"%.99999999999999999999999d", {Int{1}}, std::string(63, '0') + "1"},  // capped
  });
}

TEST(FormatTemplateTest, MissingAndMismatchedArguments) {
  // A missing argument prints nothing, and extra arguments are ignored. %s and %d each print
  // whichever kind of argument they get, and a precision has no effect on a string.
  RunCases({
      {"%d and %s.", {}, " and ."},
      {"%d-%d", {Int{1}}, "1-"},
      {"%d", {Int{1}, Int{2}}, "1"},
      {"%s", {Int{42}}, "42"},
      {"%s", {kMin}, "-9223372036854775808"},
      {"%d", {std::string("x")}, "x"},
      {"%.3d", {std::string("x")}, "x"},
      {"%s|%d", {std::string(""), Int{3}}, "|3"},
  });
}

TEST(FormatTemplateTest, OtherConversionsAreCopiedWithoutTakingAnArgument) {
  // A "%" that does not form %d, %s, %% or a precision ending in d is copied with what follows,
  // even at the very end. So the only argument goes to the last %d.
  RunCases({
      {"%x %5d %.2f %.2s %d", {Int{3}}, "%x %5d %.2f %.2s 3"},
      {"50%", {Int{1}}, "50%"},
      {"50%.", {}, "50%."},
      {"%.12", {}, "%.12"},
      {"%", {}, "%"},
      {"", {Int{1}}, ""},
  });
}

}  // namespace
}  // namespace orv
