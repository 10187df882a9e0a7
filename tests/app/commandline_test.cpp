// The program's command line.

#include "app/commandline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/verinfo.h"

namespace orv {
namespace {

using Action = CommandLine::Action;

// Each case lists the arguments that follow the program name, and the action and file the parser
// must return for them.
TEST(CommandLineTest, ActionsAndTheFile) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::string file;
  };
  // When both are given, help wins over version. A lone "--" ends the options, so a following name
  // that starts with a dash is taken as the file. An unknown long option, or a second file, makes
  // the line Wrong.
  const Case cases[] = {
      {{}, Action::Run, ""},
      {{"run1.dat"}, Action::Run, "run1.dat"},
      {{"--version"}, Action::Version, ""},
      {{"-v"}, Action::Version, ""},
      {{"--help"}, Action::Help, ""},
      {{"--version", "--help"}, Action::Help, ""},
      {{"--", "-odd name.dat"}, Action::Run, "-odd name.dat"},
      {{"--frobnicate"}, Action::Wrong, ""},
      {{"a.dat", "b.dat"}, Action::Wrong, ""},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    // The first argument labels a failing case, and "(none)" labels the case with no arguments.
    const std::string shown = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.file, c.file) << shown;
    // A problem text must be present exactly when the action is Wrong.
    EXPECT_EQ(line.problem.empty(), c.action != Action::Wrong) << shown;
  }
  // Only the toolkit knows its own options; a double dash is never one of them here.
  EXPECT_TRUE(ParseCommandLine(std::vector<std::string>{"-platform"}).maybeToolkitOption);
  // The same word with two dashes is not flagged as a possible toolkit option, though the one-dash
  // form is.
  EXPECT_FALSE(ParseCommandLine(std::vector<std::string>{"--platform"}).maybeToolkitOption);
}

TEST(CommandLineTest, PackageVersionLeavesOutTheBuildNumber) {
  struct Case {
    std::string_view fileVersion, package;
  };
  const Case cases[] = {
      {"0.1.0.0", "0.1.0"},
      {"1.2.3.45", "1.2.3"},
      {"10.20.30", "10.20.30"},
      {"1.2", "1.2"},
      {"", ""},
      {"1.2.3.4.5", "1.2.3"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PackageVersion(c.fileVersion), c.package) << c.fileVersion;
}

// A path with nothing behind it gives no version record, so the text names the program and says
// so. The usage synopsis uses whatever program name it is given.
TEST(CommandLineTest, VersionOfAFileWithoutARecordSaysSo) {
  EXPECT_EQ(VersionText(VerInfo("/nonexistent/vna-orv")),
            "VNA-ORV (the program file holds no version record)");
  EXPECT_NE(UsageText("vna-orv").find("Usage: vna-orv [FILE.dat]"), std::string::npos);
}

}  // namespace
}  // namespace orv
