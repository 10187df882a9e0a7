// orv-tool dat plot: the command line, the chart it prepares, and the program run as a
// technician's script would run it, with no display at all.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/atomicfile.h"
#include "measure/datalog_fixture.h"
#include "orvtool/commands.h"
#include "orvtool/plot.h"
#include "temp_dir.h"

namespace orv {
namespace {

using tool::PlotArgs;
using tool::PlotFormat;

// Builds a plot command line, the words dat and plot followed by the given arguments, in the form
// tool::Run receives it.
std::vector<std::string> Words(std::initializer_list<const char*> rest) {
  std::vector<std::string> w = {"dat", "plot"};
  w.insert(w.end(), rest.begin(), rest.end());
  return w;
}

TEST(PlotArgsTest, ReadsTheFilesTheFormatAndTheOptions) {
  std::ostringstream err;
  // The output extension is matched regardless of case (out.PNG gives Png); --from and --to are
  // read as seconds and --width as a whole number.
  auto a = tool::ParsePlotArgs(Words({"run.dat", "out.PNG", "--grf", "set.grf", "--from", "2.5",
                                      "--to", "10", "--width", "800"}),
                               err);
  ASSERT_TRUE(a) << err.str();
  EXPECT_EQ(a->file, "run.dat");
  EXPECT_EQ(a->out, "out.PNG");
  EXPECT_EQ(a->format, PlotFormat::Png);
  EXPECT_EQ(a->grf, "set.grf");
  EXPECT_EQ(a->from, 2.5);
  EXPECT_EQ(a->to, 10.0);
  EXPECT_EQ(a->width, 800);

  // Without options, from stays empty and width falls back to kPlotDefaultWidth; the pdf extension
  // picks Pdf.
  a = tool::ParsePlotArgs(Words({"run.dat", "out.pdf"}), err);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->format, PlotFormat::Pdf);
  EXPECT_FALSE(a->from);
  EXPECT_EQ(a->width, tool::kPlotDefaultWidth);
}

TEST(PlotArgsTest, RefusesAWrongCommandLineWithOneLine) {
  // In order: no output, an svg output, a stray word, --width without a value, a fractional width,
  // a width out of range, a non-numeric start, a negative start, from equal to to, and an unknown
  // option.
  const std::vector<std::vector<std::string>> cases = {
      Words({"run.dat"}),
      Words({"run.dat", "out.svg"}),
      Words({"run.dat", "out.pdf", "extra"}),
      Words({"run.dat", "out.pdf", "--width"}),
      Words({"run.dat", "out.pdf", "--width", "12.5"}),
      Words({"run.dat", "out.pdf", "--width", "99999"}),
      Words({"run.dat", "out.pdf", "--from", "abc"}),
      Words({"run.dat", "out.pdf", "--from", "-1"}),
      Words({"run.dat", "out.pdf", "--from", "5", "--to", "5"}),
      Words({"run.dat", "out.pdf", "--colour"}),
  };
  // Each refusal must give no arguments and write exactly one newline-ended line to err.
  for (const auto& args : cases) {
    std::ostringstream err;
    EXPECT_FALSE(tool::ParsePlotArgs(args, err)) << args.back();
    const std::string line = err.str();
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
  }
}

class PlotTest : public ::testing::Test {
 protected:
  test::TempDir dir;

  // Writes a two-channel recording. The first channel climbs from 3200 to 5160 in steps of 40 and
  // repeats every 50 samples. The second runs from 20 to 89 and repeats every 70. With the default
  // 400 samples at 50 ms the recording lasts 20 s.
  std::filesystem::path Recording(int version, int samples = 400) {
    test::DatFixture f;
    f.version = version;
    f.sampleCount = samples;
    f.durationMs = static_cast<std::uint32_t>(samples * 50);
    f.intervalIndex = 3;  // 50 ms
    f.samples.clear();
    for (int i = 0; i < samples; ++i) {
      f.samples.push_back(static_cast<std::uint16_t>(3200 + 40 * (i % 50)));
      f.samples.push_back(static_cast<std::uint16_t>(20 + i % 70));
    }
    // The header's graph set carries the title that PreparePlot is expected to hand back when no
    // set file is given.
    f.graphSet.Select = {1, 1};
    f.graphSet.Scale = {200.0f, 10.0f};
    f.graphSet.Title = "Plot title";
    const auto path = dir.path() / ("v" + std::to_string(version) + ".dat");
    const auto bytes = f.Build();
    EXPECT_TRUE(WriteFileAtomic(path, bytes));
    return path;
  }

  // Plot arguments for the given file with out.pdf in the test folder and every other option at
  // its default.
  PlotArgs Args(const std::filesystem::path& file) {
    PlotArgs a;
    a.file = file.string();
    a.out = (dir.path() / "out.pdf").string();
    return a;
  }
};

TEST_F(PlotTest, PreparesTheWholeRecordingOrTheGivenWindow) {
  PlotArgs a = Args(Recording(14));
  std::string why;
  auto scene = tool::PreparePlot(a, why);
  ASSERT_TRUE(scene) << why;
  // The plot area ends 20 pixels short of the image, whose width is the requested one.
  EXPECT_EQ(scene->layout.PlotRight + 20, a.width);
  EXPECT_EQ(scene->imageWidth, a.width);
  EXPECT_FLOAT_EQ(scene->data.view.TimeEnd, 20.0f);
  EXPECT_EQ(scene->data.header.GraphSet.Title, "Plot title");

  a.from = 5.0;
  a.to = 1000.0;  // past the end: the recording's end
  scene = tool::PreparePlot(a, why);
  ASSERT_TRUE(scene) << why;
  EXPECT_FLOAT_EQ(scene->data.view.TimeStart, 5.0f);
  EXPECT_FLOAT_EQ(scene->data.view.TimeEnd, 20.0f);

  // A start beyond the 20 s end leaves nothing to draw, so PreparePlot fails and says why.
  a.from = 25.0;
  a.to.reset();
  EXPECT_FALSE(tool::PreparePlot(a, why));
  EXPECT_NE(why.find("holds no part"), std::string::npos) << why;
}

// A recording cut short is drawn over its whole samples with --partial only.
TEST_F(PlotTest, ACutRecordingIsDrawnWithPartial) {
  const std::filesystem::path path = Recording(14);
  // Each sample is two 16-bit values, or 4 bytes. Taking off 402 bytes removes 100 samples and
  // half of one more, which leaves 299 of the 400 whole.
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - 100 * 4 - 2);
  PlotArgs a = Args(path);
  std::string why;
  // Without partial the cut is refused, and the message gives the count of whole samples.
  EXPECT_FALSE(tool::PreparePlot(a, why));
  EXPECT_EQ(why, "cut short: 299 of 400 samples are whole (--partial reads them)");

  std::ostringstream err;
  const auto parsed = tool::ParsePlotArgs(
      {"dat", "plot", path.string(), (dir.path() / "cut.png").string(), "--partial"}, err);
  ASSERT_TRUE(parsed) << err.str();
  EXPECT_TRUE(parsed->partial);
  // With partial, the header count drops to 299 and the view ends at 299 * 0.05 = 14.95 s.
  a.partial = true;
  const auto scene = tool::PreparePlot(a, why);
  ASSERT_TRUE(scene) << why;
  EXPECT_EQ(scene->data.header.SampleCount, 299);
  EXPECT_FLOAT_EQ(scene->data.view.TimeEnd, 299 * 0.05f);
}

TEST_F(PlotTest, TakesTheGivenGraphSetAndRefusesABadOne) {
  PlotArgs a = Args(Recording(14));
  TSetClass set;
  set.Title = "From the set file";
  LeWriter w;
  // The set is written alone through a LeWriter, so the file holds only that block's bytes.
  WriteGraphSetBlock(w, set);
  a.grf = (dir.path() / "set.grf").string();
  // A graph set file is the block as the graph setup saves it.
  ASSERT_TRUE(WriteFileAtomic(a.grf, w.Data()));
  std::string why;
  auto scene = tool::PreparePlot(a, why);
  ASSERT_TRUE(scene) << why;
  EXPECT_EQ(scene->data.header.GraphSet.Title, "From the set file");

  // A title length of 0 marks a file that is no graph set.
  std::vector<std::uint8_t> bad = w.Data();
  // The four bytes at kGraphSetFixedBytes - 5 are taken as the title length; zeroing them turns
  // the file into one that is no graph set.
  const std::size_t titleLength = kGraphSetFixedBytes - 5;
  std::fill(bad.begin() + titleLength, bad.begin() + titleLength + 4, 0);
  ASSERT_TRUE(WriteFileAtomic(a.grf, bad));
  // A damaged set file and a missing one both make PreparePlot fail instead of falling back to the
  // recording's own set.
  EXPECT_FALSE(tool::PreparePlot(a, why));
  a.grf = (dir.path() / "missing.grf").string();
  EXPECT_FALSE(tool::PreparePlot(a, why));
}

// The program itself, started with an empty environment: no DISPLAY, no QT_QPA_PLATFORM.
struct ToolRun {
  int status;
  std::string err;
};

// Runs the built tool through the shell under env -i, so only PATH is set. Standard error goes to
// a file in the folder and is read back, and a process that does not exit normally reports -1.
ToolRun RunBare(const std::filesystem::path& dir, const std::string& args) {
  const auto errFile = dir / "stderr.txt";
  const std::string command =
      "env -i PATH=/usr/bin:/bin '" ORV_TOOL_PATH "' " + args + " 2>'" + errFile.string() + "'";
  const int raw = std::system(command.c_str());
  std::ifstream in(errFile);
  std::stringstream text;
  text << in.rdbuf();
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

// Wraps a path in single quotes for the shell command line.
std::string Quoted(const std::filesystem::path& p) {
  return "'" + p.string() + "'";
}

TEST_F(PlotTest, DrawsEveryFileVersionToPdfAndPngWithoutADisplay) {
  for (int version : {10, 11, 12, 13, 14}) {
    SCOPED_TRACE(version);
    const auto dat = Recording(version);
    const auto pdf = dir.path() / ("v" + std::to_string(version) + ".pdf");
    const auto png = dir.path() / ("v" + std::to_string(version) + ".png");
    ToolRun r = RunBare(dir.path(), "dat plot " + Quoted(dat) + " " + Quoted(pdf));
    ASSERT_EQ(r.status, 0) << r.err;
    // The PDF must be larger than 1000 bytes and begin with the %PDF- signature.
    const auto pdfBytes = ReadFileHead(pdf, 1 << 22).value_or(std::vector<std::uint8_t>{});
    ASSERT_GT(pdfBytes.size(), 1000u);
    EXPECT_EQ(std::string(pdfBytes.begin(), pdfBytes.begin() + 5), "%PDF-");
    // Only the finished file is left in the folder.
    int files = 0;
    // Any name starting with a dot adds 100, so a single leftover hidden file fails the check.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      files += e.path().filename().string().front() == '.' ? 100 : 0;
    EXPECT_EQ(files, 0);

    r = RunBare(dir.path(),
                "dat plot " + Quoted(dat) + " " + Quoted(png) + " --width 640 --from 2 --to 8");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto head = ReadFileHead(png, 24).value_or(std::vector<std::uint8_t>{});
    ASSERT_EQ(head.size(), 24u);
    // Bytes 1 to 3 of the PNG signature spell PNG.
    EXPECT_EQ(std::string(head.begin() + 1, head.begin() + 4), "PNG");
    // IHDR: width and height, big-endian.
    const auto be32 = [&](std::size_t at) {
      return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
    };
    EXPECT_EQ(be32(16), 640);
    // The height follows the width at 210/297 in integer arithmetic: 640 * 210 / 297 = 452.
    EXPECT_EQ(be32(20), 640 * 210 / 297);
  }
}

TEST_F(PlotTest, ABadRecordingGivesOneLineStatusOneAndNoFile) {
  const auto bad = dir.path() / "bad.dat";
  // 64 bytes of 0x41 make a file that is not a recording.
  ASSERT_TRUE(WriteFileAtomic(bad, std::vector<std::uint8_t>(64, 0x41)));
  for (const char* out : {"out.pdf", "out.png"}) {
    SCOPED_TRACE(out);
    const auto target = dir.path() / out;
    const ToolRun r = RunBare(dir.path(), "dat plot " + Quoted(bad) + " " + Quoted(target));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("This is not a file of data!"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(target));
  }
  // Without an output path the command line itself is wrong, which gives status 2 rather than 1.
  const ToolRun r = RunBare(dir.path(), "dat plot " + Quoted(bad));
  EXPECT_EQ(r.status, 2);
}

}  // namespace
}  // namespace orv
