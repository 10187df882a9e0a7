/*
 * Tests the text export of a recording: a .txt file beside the data file holds a header block, a
 * load-profile table and one tab-separated row per sample. Tests build DatFixture recordings,
 * export them with FileTxtMake or ExportDataLogText, and compare the written text byte for byte or
 * line by line. FileTxtMake reports through the recorded message boxes, while ExportDataLogText
 * returns its result and message. TextExportHeader is checked on its own, by changing a header
 * read from fixture bytes. The fast number formatter AppendFixedDecimals is checked against
 * FormatPicture over a large set of values.
 */
#include "analysis/textexport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <random>

#include "base/picture.h"
#include "measure/datalog_fixture.h"
#include "recorders.h"
#include "temp_dir.h"

namespace orv {
namespace {

using test::DatFixture;

// The file is read in binary so line endings are compared exactly as written.
std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
  // Opening for output without append truncates, so a rewrite leaves no old tail behind.
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The word is stored low byte first: 0x0010 becomes 0x10 at `at` and 0x00 at `at + 1`.
void PutWord(std::array<std::uint8_t, 100>& profile, std::size_t at, std::uint16_t v) {
  profile[at] = static_cast<std::uint8_t>(v & 0xFF);
  profile[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// A small recording with a load profile whose every line can be checked by eye.
DatFixture SmallRecording() {
  // The profile's 100 bytes form five blocks of 20. Each block has its rpm word at offset 1, a
  // beta byte at 5 + 3j, and a value word at 6 + 3j for load class j. Values count sixteenths:
  // 0x0010 is 1.000, 0x0008 is 0.500, and 0xFFFF is 65535 / 16 = 4095.9375.
  DatFixture f;
  f.profile.fill(0);
  const std::uint16_t rpm[5] = {800, 1200, 1600, 2000, 2400};
  for (std::size_t r = 0; r < 5; ++r)
    PutWord(f.profile, 20 * r + 1, rpm[r]);
  for (std::size_t j = 0; j < 5; ++j) {
    f.profile[5 + 3 * j] = static_cast<std::uint8_t>(20 * j);  // beta of block 0
    // Only block 0's beta bytes label the table rows, so 99 in the other blocks must never show
    // up.
    f.profile[20 + 5 + 3 * j] = 99;                            // other blocks' beta: unused
  }
  PutWord(f.profile, 6, 0x0010);        // block 0, load class 0: 1.000
  PutWord(f.profile, 40 + 9, 0x0008);   // block 2, load class 1: 0.500
  PutWord(f.profile, 80 + 18, 0xFFFF);  // block 4, load class 4: 4095.9375
  // Two samples of two channels: 3201 / 4 = 800.25 and 3206 / 4 = 801.50 on the speed, and the
  // signed coolant words -1 and 90.
  f.samples = {3201, 0xFFFF, 3206, 90};
  return f;
}

class TextExportTest : public ::testing::Test {
 protected:
  std::filesystem::path Put(const DatFixture& f, const std::string& name = "run.dat") {
    const auto path = dir.path() / name;
    WriteAll(path, f.Build());
    return path;
  }
  test::TempDir dir;
  RecordingMessageBoxes boxes;
};

// In the load-profile table, row j is load class j and column r is block r's rpm. So block 2,
// class 1 shows 0.500 under >=1600, and 4095.9375 prints rounded as 4095.938.
const char* const kSmallHeader =
    "Creation data: 05/03/2010 (DD/MM/YYYY)\n"
    "Interval: 50.0ms \n"
    "Version: 31407/520.1.3\n"
    "srpos=100\n"
    "ITP zero_pos=7\n"
    "Engine_hours=(103h 7m, 24h 4m, 107h 30m, 56h 34m)\n"
    "#XTC74051RN0123456\n"
    "Code No: 1203; 77; \n"
    "Engine mode: 1 (All Speed Governor)\n"
    "LoadProfile3D_Header:\tbeta\\rpm\t>=800\t>=1200\t>=1600\t>=2000\t>=2400\n"
    "LoadProfile3D_0:\t>=0%\t1.000\t0.000\t0.000\t0.000\t0.000\n"
    "LoadProfile3D_1:\t>=20%\t0.000\t0.000\t0.500\t0.000\t0.000\n"
    "LoadProfile3D_2:\t>=40%\t0.000\t0.000\t0.000\t0.000\t0.000\n"
    "LoadProfile3D_3:\t>=60%\t0.000\t0.000\t0.000\t0.000\t0.000\n"
    "LoadProfile3D_4:\t>=80%\t0.000\t0.000\t0.000\t0.000\t4095.938\n"
    "log-time\tEngine speed\tCoolant\t\n";

TEST_F(TextExportTest, SmallRecordingByteForByte) {
  const auto path = Put(SmallRecording());
  // The export goes to run.txt beside run.dat and is reported with a single information box.
  ASSERT_TRUE(FileTxtMake(path, boxes));
  const std::string expected = std::string(kSmallHeader) +
                               "0.000\t800.25\t-1.00\t\n"
                               "0.050\t801.50\t90.00\t\n";
  EXPECT_EQ(ReadText(dir.path() / "run.txt"), expected);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].body,
            "`" + (dir.path() / "run.txt").string() + "`Created successfully.");
  EXPECT_EQ(boxes.boxes[0].caption, "Saving");
  EXPECT_EQ(boxes.boxes[0].style, MsgStyle::InfoSystemModal);
}

// A file cut short in its second sample: refused unless its whole samples are taken, then
// exported as a recording of one sample at the header's interval.
TEST_F(TextExportTest, CutFileExportsItsWholeSamplesWhenTaken) {
  const auto path = Put(SmallRecording());
  // Removing one byte breaks the second sample.
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);
  const TextExportResult refused = ExportDataLogText(path);
  EXPECT_FALSE(refused.ok);
  // Without CutFile::Take the cut file is refused with the not-a-data-file message, and no text
  // file is created.
  EXPECT_EQ(refused.message, NotDataFileMessage());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "run.txt"));

  // Taking the whole samples exports only the first row.
  ASSERT_TRUE(ExportDataLogText(path, '.', CutFile::Take).ok);
  EXPECT_EQ(ReadText(dir.path() / "run.txt"),
            std::string(kSmallHeader) + "0.000\t800.25\t-1.00\t\n");
}

TEST_F(TextExportTest, EmptyRecordingEndsAfterTheHeader) {
  DatFixture f = SmallRecording();
  f.sampleCount = 0;
  f.durationMs = 0;
  f.samples.clear();
  const auto path = Put(f);
  ASSERT_TRUE(ExportDataLogText(path).ok);
  std::string expected = kSmallHeader;
  // With no samples the interval line reads 0ms. The text ends right after the column-name line.
  expected.replace(expected.find("50.0ms"), 6, "0ms");  // no samples, no interval
  EXPECT_EQ(ReadText(dir.path() / "run.txt"), expected);
}

TEST_F(TextExportTest, ValuesFollowKindSignAndShift) {
  struct Case {
    std::int32_t kind;
    bool isSigned;
    std::int32_t shift;
    std::uint16_t word;
    const char* shown;
  };
  // Each case becomes one channel of a single sample, so the last line checks every case at once.
  // For example, 0x0001 with shift 3 is 0.125 and rounds up to 0.13. Signed 0xFFFF with shift 4 is
  // -0.0625 and shows -0.06, and with shift 8 it shows 0.00 without a minus sign.
  const Case cases[] = {
      {2, true, 0, 0xFFFF, "-1.00"},    {2, false, 0, 0xFFFF, "65535.00"},
      {0, false, 3, 0x0008, "1.00"},    {0, false, 3, 0x0007, "0.00"},
      {2, true, 0, 0x8000, "32768.00"}, {2, true, 0, 0x8001, "-32767.00"},
      {1, false, 1, 0x1203, "1.50"},    {2, false, 3, 0x0001, "0.13"},  // 0.125 rounds up
      {2, true, 4, 0xFFFF, "-0.06"},    {2, true, 8, 0xFFFF, "0.00"},   // no "-0.00"
  };
  DatFixture f;
  f.channels.clear();
  f.samples.clear();
  for (const auto& c : cases) {
    TDataClass ch;
    ch.Name = "c";
    ch.Kind = c.kind;
    ch.Signed = c.isSigned;
    ch.Shift = c.shift;
    ch.Factor = 2000;  // American units would double the values: the text is always metric
    f.channels.push_back(ch);
    f.samples.push_back(c.word);
  }
  f.sampleCount = 1;
  ASSERT_TRUE(ExportDataLogText(Put(f)).ok);
  const std::string text = ReadText(dir.path() / "run.txt");
  // Searching back from size - 2 skips the final newline and finds the one before the last row.
  const std::string lastLine = text.substr(text.rfind('\n', text.size() - 2) + 1);
  std::string expected = "0.000\t";
  for (const auto& c : cases)
    expected += std::string(c.shown) + "\t";
  EXPECT_EQ(lastLine, expected + "\n");
}

TEST(TextExportHeaderLines, FollowTheRecording) {
  struct Case {
    const char* what;
    void (*change)(RecordedHeader&);
    int line;  // 1-based
    const char* expected;
  };
  const Case cases[] = {
      {"interval 15 ms", [](RecordedHeader& h) { h.Interval = 15 * 0.001; }, 2,
       "Interval: 15.0ms "},
      {"interval with decimals", [](RecordedHeader& h) { h.Interval = 0.0123456; }, 2,
       "Interval: 12.3456ms "},
      {"day and month of two digits",
       [](RecordedHeader& h) { h.RecordDay = 25, h.RecordMonth = 12; }, 1,
       "Creation data: 25/12/2010 (DD/MM/YYYY)"},
      {"no error codes", [](RecordedHeader& h) { h.ErrorCodes.clear(); }, 8, "Code No:  -"},
      {"torque mode", [](RecordedHeader& h) { h.EngineMode = 0; }, 9,
       "Engine mode: 0 (Torque Mode (default))"},
      {"mode not asked", [](RecordedHeader& h) { h.EngineMode = 255; }, 9,
       "Engine mode: 255 (Not supported)"},
      {"mode unknown", [](RecordedHeader& h) { h.EngineMode = 2; }, 9,
       "Engine mode: 2 (Not supported)"},
      {"counters that disagree", [](RecordedHeader& h) { h.HoursRest = -5; }, 6,
       "Engine_hours=(103h 7m, 0h 0m, 107h 30m, 56h 34m)"},
      {"no identification", [](RecordedHeader& h) { h.IdentWords = {}; }, 3, "Version: 0/0.0.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a header freshly read from the fixture's bytes, so one case's change
    // never leaks into the next.
    auto read = ReadDataLogHeader(SmallRecording().Build());
    ASSERT_TRUE(read);
    c.change(*read.header);
    const std::string text = TextExportHeader(*read.header);
    std::size_t start = 0;
    // Each pass jumps past one more newline, so after c.line - 1 passes start is at the 1-based
    // target line.
    for (int i = 1; i < c.line; ++i)
      start = text.find('\n', start) + 1;
    EXPECT_EQ(text.substr(start, text.find('\n', start) - start), c.expected);
  }
}

TEST_F(TextExportTest, OlderVersionsWriteEveryLine) {
  DatFixture f = SmallRecording();
  // Version 10 files lack the later header fields. Every line is still written, with zeros, engine
  // mode 255 and a profile of zero rows labelled >=0%.
  f.version = 10;
  ASSERT_TRUE(ExportDataLogText(Put(f)).ok);
  const std::string text = ReadText(dir.path() / "run.txt");
  EXPECT_NE(text.find("\nsrpos=0\nITP zero_pos=0\nEngine_hours=(0h 0m, 0h 0m, 0h 0m, 0h 0m)\n#\n"),
            std::string::npos);
  EXPECT_NE(text.find("\nEngine mode: 255 (Not supported)\n"), std::string::npos);
  EXPECT_NE(text.find("\nLoadProfile3D_4:\t>=0%\t0.000\t0.000\t0.000\t0.000\t0.000\n"),
            std::string::npos);
}

TEST(TextExportPathTest, ReplacesTheLastThreeCharacters) {
  // The last three characters are replaced with txt whatever the extension or its case: .dat.sav
  // becomes .dat.txt and .DAT becomes .txt.
  EXPECT_EQ(TextExportPath("/d/a.dat"), std::filesystem::path("/d/a.txt"));
  EXPECT_EQ(TextExportPath("/d/run1.dat.sav"), std::filesystem::path("/d/run1.dat.txt"));
  EXPECT_EQ(TextExportPath("/d/b.DAT"), std::filesystem::path("/d/b.txt"));
}

TEST_F(TextExportTest, NotADataFileIsRefusedWithoutText) {
  const auto path = dir.path() / "x.dat";
  // Four bytes are too short to be a recording. The export must stop with a read-error box before
  // it creates any text file.
  WriteAll(path, {'n', 'o', 'p', 'e'});
  EXPECT_FALSE(FileTxtMake(path, boxes));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].body, "This is not a file of data!");
  EXPECT_EQ(boxes.boxes[0].caption, "Data read error.");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.txt"));
}

TEST_F(TextExportTest, TextThatCannotBeWrittenIsReported) {
  const auto path = Put(SmallRecording());
  // A folder at the output path makes creating the text fail, and this is reported with an
  // Error-style box.
  std::filesystem::create_directory(dir.path() / "run.txt");  // a folder stands in the way
  EXPECT_FALSE(FileTxtMake(path, boxes));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].body,
            "Failed to create file: `" + (dir.path() / "run.txt").string() + "`");
  EXPECT_EQ(boxes.boxes[0].caption, "Error.");
  EXPECT_EQ(boxes.boxes[0].style, MsgStyle::Error);
}

TEST_F(TextExportTest, DataFileNamedTxtIsNotOverwritten) {
  // A data file that is itself named run.txt would have the same output path. The export must fail
  // and leave the file's bytes unchanged.
  const auto path = Put(SmallRecording(), "run.txt");
  const std::string before = ReadText(path);
  EXPECT_FALSE(FileTxtMake(path, boxes));
  EXPECT_EQ(ReadText(path), before);
}

TEST_F(TextExportTest, ExistingTextIsReplaced) {
  // The older file is longer than the new export, so any leftover 'x' would show that the file was
  // not truncated.
  std::ofstream(dir.path() / "run.txt") << "an older export that was much longer than the new one\n"
                                        << std::string(5000, 'x');
  ASSERT_TRUE(ExportDataLogText(Put(SmallRecording())).ok);
  EXPECT_EQ(ReadText(dir.path() / "run.txt").substr(0, 15), "Creation data: ");
  EXPECT_EQ(ReadText(dir.path() / "run.txt").find('x'), std::string::npos);
}

// The export's own number formatting must give exactly what the number pictures give.
TEST(FixedDecimals, MatchesThePictures) {
  // The values include decimal ties such as 0.005, 0.125 and 9.995, negative zero, tiny and huge
  // magnitudes, and exact binary fractions word * 2^-shift for shifts 0 to 16.
  std::vector<double> values = {0.0,    -0.0,     0.005, 0.015,       0.125,     -0.125,   2.005,
                                0.0049, 999.9995, 1e5,   1e5 + 0.125, 99999.995, 1e17,     1e-9,
                                -1e-9,  0.5,      9.995, 65535.0,     -32767.0,  4095.9375};
  for (int shift = 0; shift <= 16; ++shift)
    for (int word : {1, 3, 5, 7, 11, 99, 255, 1001, 32767, 65535, -1, -32767, -5})
      values.push_back(std::ldexp(word, -shift));
  // Multiples of typical intervals stand for sample times, whose sums often sit just off a
  // rounding boundary.
  for (double interval : {0.015, 0.02, 0.05, 0.1, 1.0 / 3, 0.333, 12.345})
    for (int i = 0; i < 3000; i += 7)
      values.push_back(i * interval);
  // The fixed seed makes the 2000 wide random values the same on every run.
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> wide(-1e6, 1e6);
  for (int i = 0; i < 2000; ++i)
    values.push_back(wide(rng));
  for (double v : values) {
    for (int decimals : {2, 3}) {
      std::string fast;
      AppendFixedDecimals(fast, v, decimals, ',');
      // Two decimals are compared with the picture ###0.00 and three with ###0.000, both given the
      // same ',' argument.
      EXPECT_EQ(fast, FormatPicture(v, decimals == 2 ? "###0.00" : "###0.000", ','))
          << v << " with " << decimals;
    }
  }
}

}  // namespace
}  // namespace orv
