/*
 * Checks the data log reader against fixture files of versions 10 to 14. The reader must accept
 * every field, refuse files that are cut, damaged or beyond a limit, and accept a file whose
 * samples end early only through WithWholeSamples or a Yes to the question from ReadParFile. Write
 * tests send an EcuSnapshot and a DataLogInfoSource through WriteDataLogFile into a temporary
 * folder and read the file back. Snapshot tests run TakeEcuSnapshot and RefreshEcuSnapshot over an
 * Exchange on a ScriptedPort and check which requests go out, which values survive silence and
 * when the link-lost window opens. A last test uses the simulated ECU.
 */
#include "measure/datalogfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "base/clock.h"
#include "common/catalogue.h"
#include "datalog_fixture.h"
#include "ecu/ecucommands.h"
#include "ecusim/ecumodel.h"
#include "ecusim/simportdriver.h"
#include "link/exchange.h"
#include "link/recording_linklost.h"
#include "link/scripted_port.h"
#include "measure/ecusnapshot.h"
#include "recorders.h"
#include "temp_dir.h"

namespace orv {
namespace {

using test::DatFixture;
using test::ScriptedPort;

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& p) {
  // Binary mode keeps every byte as written.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::uint16_t WordAt(const std::vector<std::uint8_t>& bytes, std::uint64_t offset) {
  // Little-endian word. at() throws on an offset past the end, so a wrong offset fails the test
  // instead of reading past the buffer.
  return static_cast<std::uint16_t>(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

// ---- Reading every version ----

TEST(DataLogRead, EveryVersionReadsBackItsFields) {
  for (int version : {10, 11, 12, 13, 14}) {
    SCOPED_TRACE(version);
    DatFixture f;
    f.version = version;
    const auto bytes = f.Build();
    const auto read = ReadDataLogHeader(bytes);
    // The result converts to true only when a header was read; *read.header is valid only then.
    ASSERT_TRUE(read);
    const RecordedHeader& h = *read.header;
    EXPECT_EQ(h.FormatVersion, version);
    EXPECT_EQ(h.SampleCount, 2);
    EXPECT_EQ(h.FileKey, f.key);
    EXPECT_EQ(h.ChannelCount, 2);
    EXPECT_EQ(h.IdentWords, f.ident);
    EXPECT_EQ(h.ErrorCodes, f.errors);
    EXPECT_EQ(h.RecordDay, 5);
    EXPECT_EQ(h.RecordMonth, 3);
    EXPECT_EQ(h.RecordYear, 2010);
    EXPECT_EQ(h.GraphSet.Title, "Run");
    EXPECT_FLOAT_EQ(h.GraphSet.Scale[0], 1.5f);
    EXPECT_EQ(h.GraphSet.Color[1], 0x0000FF);
    EXPECT_EQ(h.MarginLeftMm, 12);
    EXPECT_EQ(h.MarginTopMm, 34);

    // The samples start right behind the header.
    EXPECT_EQ(h.FirstSampleOffset, bytes.size() - 8);
    // SampleOffset(1) + 2 is the second channel word of sample 1, which is 90 in the fixture.
    EXPECT_EQ(WordAt(bytes, h.SampleOffset(1) + 2), 90);

    for (std::size_t c = 0; c < 2; ++c) {
      TDataClass expected = f.channels[c];
      if (version == 10) {  // records end after the metric unit
        expected.AmericanUnit.clear();
        expected.Factor = 0;
        expected.Offset = 0;
      }
      EXPECT_EQ(h.Channels[c], expected);
    }
    // The channel array is longer than the channel count, and entries past it stay default.
    EXPECT_EQ(h.Channels[2], TDataClass{});

    // Both paths give the same pair. Versions 10 and 11 take 0.05 s from index 3 and multiply by 2
    // samples to get 0.1 s. Later versions divide 100 ms by 2 samples.
    if (version <= 11) {
      EXPECT_DOUBLE_EQ(h.Interval, 0.05);  // index 3 of the rate table
      EXPECT_DOUBLE_EQ(h.Duration, 0.1);
    } else {
      EXPECT_DOUBLE_EQ(h.Duration, 0.1);
      EXPECT_DOUBLE_EQ(h.Interval, 0.05);
    }
    if (version >= 13) {
      EXPECT_EQ(h.ZeroPos, 7);
      EXPECT_EQ(h.HoursWords, f.hours);
      // Word 0 minus words 1 to 3: 4660 - 1650 - 1720 - 905 = 385.
      EXPECT_EQ(h.HoursRest, 4660 - 1650 - 1720 - 905);
      EXPECT_EQ(h.Vin, f.vin);
    } else {
      EXPECT_EQ(h.ZeroPos, 0);
      EXPECT_EQ(h.HoursWords, (std::array<std::uint16_t, 5>{}));
      EXPECT_EQ(h.HoursRest, 0);
      EXPECT_EQ(h.Vin, "");
    }
    if (version >= 14) {
      EXPECT_EQ(h.EngineMode, 1);
      EXPECT_EQ(h.LoadProfile, f.profile);
    } else {
      // Files before version 14 carry no mode, so the reader reports kEngineModeUnknown.
      EXPECT_EQ(h.EngineMode, kEngineModeUnknown);
      EXPECT_EQ(h.LoadProfile, (std::array<std::uint8_t, 100>{}));
    }
  }
}

TEST(DataLogRead, IntervalAndDurationFollowTheVersion) {
  struct Case {
    int version;
    std::int32_t samples;
    std::uint16_t index;
    std::uint32_t ms;
    double interval;
    double duration;
  };
  const Case cases[] = {
      {11, 200, 3, 0, 0.05, 10.0},       // table value 50 ms, duration S x interval
      {10, 4, 10, 0, 10.0, 40.0},        // the last table entry
      {12, 1000, 0, 50000, 0.05, 50.0},  // duration / S
      {14, 3, 0, 1000, 1.0 / 3, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    DatFixture f;
    f.version = c.version;
    f.sampleCount = c.samples;
    f.intervalIndex = c.index;
    f.durationMs = c.ms;
    // Two channels per sample, so the file holds exactly the promised samples. Fewer would be
    // refused.
    f.samples.assign(static_cast<std::size_t>(c.samples) * 2, 0);
    const auto read = ReadDataLogHeader(f.Build());
    ASSERT_TRUE(read);
    EXPECT_DOUBLE_EQ(read.header->Interval, c.interval);
    EXPECT_DOUBLE_EQ(read.header->Duration, c.duration);
  }
}

TEST(DataLogRead, ScrambledFieldsReadBackWhateverTheKey) {
  // Keys at the byte and word edges, plus one mixed value.
  for (std::uint16_t key : {0x0000, 0x00FF, 0xFFFF, 0x1234}) {
    SCOPED_TRACE(key);
    DatFixture f;
    f.key = key;
    const auto read = ReadDataLogHeader(f.Build());
    ASSERT_TRUE(read);
    EXPECT_EQ(read.header->Channels[0], f.channels[0]);
    EXPECT_EQ(read.header->Vin, f.vin);
  }
}

TEST(DataLogRead, SamplesBeyondTheRecordsAreIgnored) {
  DatFixture f;
  auto bytes = f.Build();
  bytes.push_back(0xAB);
  // Reading accepts a file longer than its promised samples; only a shorter one is refused.
  EXPECT_TRUE(ReadDataLogHeader(bytes));
}

// ---- Refusals ----

void ExpectRefused(const std::vector<std::uint8_t>& bytes) {
  const auto read = ReadDataLogHeader(bytes);
  // The refusal carries the standard message, not only a false result.
  EXPECT_FALSE(read);
  EXPECT_EQ(read.refusal, NotDataFileMessage());
}

TEST(DataLogRead, RefusalCarriesTheMessage) {
  EXPECT_EQ(NotDataFileMessage(),
            (UserMessage{"This is not a file of data!", "Data read error.", MsgStyle::Warning}));
}

TEST(DataLogRead, FileCutAtAnyFieldIsRefused) {
  for (int version : {10, 11, 12, 13, 14}) {
    DatFixture f;
    f.version = version;
    std::vector<std::size_t> ends;
    const auto bytes = f.Build(&ends);
    // Offset 0 is added so the empty file and a one-byte file are cut too.
    ends.insert(ends.begin(), 0);
    // The last end equals bytes.size().
    ends.pop_back();  // the whole file is fine
    for (std::size_t end : ends) {
      // Each field end, and one byte into the next field. Cuts inside the samples are also refused
      // by the strict reader.
      for (std::size_t cut : {end, end + 1}) {
        if (cut >= bytes.size()) continue;
        SCOPED_TRACE("version " + std::to_string(version) + " cut at " + std::to_string(cut));
        ExpectRefused({bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)});
      }
    }
  }
}

// A file whose header is whole but whose samples end early keeps its whole samples, at the
// times its header gives them; a file cut in its header, or right behind it, is refused.
TEST(DataLogRead, CutFilesKeepTheirWholeSamples) {
  struct Case {
    const char* what;
    std::ptrdiff_t fromHeaderEnd;       // bytes kept behind the header; negative: cut in it
    std::optional<std::int32_t> whole;  // whole samples opened; none: refused
    bool cut;                           // refused strictly, but its whole samples can be taken
  };
  // Five samples of two channels: 4 bytes each.
  const Case cases[] = {
      {"in the header", -1, std::nullopt, false},
      {"just behind the header", 0, std::nullopt, false},
      {"inside the first sample", 3, std::nullopt, false},
      {"at a sample boundary", 3 * 4, 3, true},
      {"in the middle of a sample", 3 * 4 + 1, 3, true},
      {"one byte short", 5 * 4 - 1, 4, true},
      {"whole", 5 * 4, 5, false},
  };
  for (int version : {10, 14}) {
    DatFixture f;
    f.version = version;
    f.sampleCount = 5;
    f.durationMs = 250;  // 50 ms a sample, as interval index 3 gives the older versions
    f.samples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::vector<std::uint8_t> bytes = f.Build();
    // Five samples of 4 bytes, so the header ends 20 bytes before the end of the file.
    const auto headerEnd = static_cast<std::ptrdiff_t>(bytes.size()) - 5 * 4;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", version " + std::to_string(version));
      const std::vector<std::uint8_t> file(bytes.begin(),
                                           bytes.begin() + headerEnd + c.fromHeaderEnd);
      const DataLogHeaderResult strict = ReadDataLogHeader(file);
      // A cut is reported only when at least one whole sample lies behind a complete header. Zero
      // or three bytes behind it give no cut.
      EXPECT_EQ(strict.cut.has_value(), c.cut);
      // The strict read accepts only the whole file; a cut with whole samples is still refused
      // here.
      EXPECT_EQ(static_cast<bool>(strict), c.whole.has_value() && !c.cut);
      // Turns a reported cut into an accepted header that counts only whole samples, and passes
      // other results through unchanged.
      const DataLogHeaderResult taken = WithWholeSamples(strict);
      ASSERT_EQ(static_cast<bool>(taken), c.whole.has_value());
      if (!taken) {
        EXPECT_EQ(taken.refusal, NotDataFileMessage());
        continue;
      }
      const RecordedHeader& h = *taken.header;
      EXPECT_EQ(h.SampleCount, *c.whole);
      EXPECT_EQ(h.PromisedSamples, 5);
      EXPECT_EQ(h.CutShort(), c.cut);
      EXPECT_DOUBLE_EQ(h.Interval, 0.05);
      // The duration follows the samples kept, not those promised. For example, 3 whole samples
      // give 0.15 s.
      EXPECT_DOUBLE_EQ(h.Duration, *c.whole * 0.05);
      // The last kept sample ends inside the shortened file.
      EXPECT_LE(h.SampleOffset(static_cast<std::uint64_t>(h.SampleCount)), file.size());
    }
  }
}

// Opening asks whether to take the whole samples; No leaves everything as it was and says
// nothing more, Yes opens them.
TEST(DataLogRead, OpeningACutFileAsks) {
  test::TempDir dir;
  DatFixture f;
  f.sampleCount = 5;
  f.durationMs = 250;
  f.samples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const std::vector<std::uint8_t> bytes = f.Build();
  const std::filesystem::path cut = dir.path() / "cut.dat";
  // The 20 sample bytes less 6 leave 14: 12 for three whole samples and 2 more.
  WriteAll(cut, {bytes.begin(), bytes.end() - 6});  // 3 whole samples and half of the fourth

  RecordingMessageBoxes boxes;
  RecordedHeader header;
  // A distinctive value, so that a No that touched the header would show.
  header.SampleCount = 77;
  const RecordedHeader before = header;
  boxes.answers = {false};
  // With the answer No, the call returns false, leaves header unchanged and shows no warning box.
  EXPECT_FALSE(ReadParFile(cut, header, boxes, CutFile::Ask));
  EXPECT_EQ(header, before);
  EXPECT_TRUE(boxes.boxes.empty());
  ASSERT_EQ(boxes.questions.size(), 1u);
  EXPECT_EQ(boxes.questions[0].body,
            cut.string() +
                " ends early: its header promises 5 samples, 3 of them are whole. Open these "
                "whole samples? The file stays as it is.");
  EXPECT_EQ(boxes.questions[0].caption, "Data read error.");

  boxes.answers = {true};
  // With Yes the header takes the 3 whole samples and the path of the file.
  ASSERT_TRUE(ReadParFile(cut, header, boxes, CutFile::Ask));
  EXPECT_EQ(header.SampleCount, 3);
  EXPECT_EQ(header.FileName, cut);
  EXPECT_TRUE(boxes.boxes.empty());

  // Without asking: the refusal of today.
  EXPECT_FALSE(ReadParFile(cut, header, boxes, CutFile::Refuse));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].body, "This is not a file of data!");
  // Refuse asks nothing, so only the two earlier questions are on record.
  EXPECT_EQ(boxes.questions.size(), 2u);
}

TEST(DataLogRead, CountsAndLengthsBeyondTheLimitsAreRefused) {
  struct Case {
    const char* what;
    void (*change)(DatFixture&);
    bool accepted;
  };
  const Case cases[] = {
      {"15 channels", [](DatFixture& f) { f.channels.resize(15), f.samples.assign(30, 1); }, true},
      {"16 channels", [](DatFixture& f) { f.channels.resize(16), f.samples.assign(32, 1); }, false},
      {"no channel", [](DatFixture& f) { f.channels.clear(), f.samples.clear(); }, false},
      {"128 errors", [](DatFixture& f) { f.errors.assign(128, "5"); }, true},
      {"129 errors", [](DatFixture& f) { f.errors.assign(129, "5"); }, false},
      {"negative sample count", [](DatFixture& f) { f.sampleCount = -1; }, false},
      {"more samples than the file holds", [](DatFixture& f) { f.sampleCount = 3; }, false},
      {"huge sample count", [](DatFixture& f) { f.sampleCount = 0x7FFFFFFF; }, false},
      {"interval index 10", [](DatFixture& f) { f.version = 11, f.intervalIndex = 10; }, true},
      {"interval index 11", [](DatFixture& f) { f.version = 11, f.intervalIndex = 11; }, false},
      {"text of 255 characters", [](DatFixture& f) { f.vin.assign(255, 'a'); }, true},
      {"graph title of 255", [](DatFixture& f) { f.graphSet.Title.assign(255, 't'); }, true},
      {"wrong magic", [](DatFixture& f) { f.version = 15; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DatFixture f;
    c.change(f);
    const auto bytes = f.Build();
    if (c.accepted)
      EXPECT_TRUE(ReadDataLogHeader(bytes));
    else
      ExpectRefused(bytes);
  }
}

// Fields whose values cannot come from a writer: patched into a good file.
TEST(DataLogRead, DamagedLengthFieldsAreRefused) {
  DatFixture f;
  f.version = 14;
  std::vector<std::size_t> ends;
  const auto good = f.Build(&ends);
  // Field ends of a version 1.4 file: magic, S, K, duration, N, four ident words, zero byte,
  // five hours words, then the VIN's length field starts.
  const std::size_t vinAt = ends[14];
  ASSERT_EQ(vinAt, 59u);
  // In version 14 the error count follows the VIN directly.
  const std::size_t errorCountAt = ends[15];
  struct Case {
    const char* what;
    std::size_t offset;
    std::uint32_t value;
  };
  const std::size_t titleLengthAt = good.size() - 8 - 8 - 1 - 4 - 4;  // before "Run\0", OneForAll
  const Case cases[] = {
      {"text length 0", vinAt, 0},
      {"text length 257", vinAt, 257},
      {"text length far beyond the file", vinAt, 0xFFFFFFF0u},
      {"error count -1", errorCountAt, 0xFFFFFFFFu},
      {"title length 0", titleLengthAt, 0},
      {"title length 257", titleLengthAt, 257},
  };
  // The title "Run" plus its terminator, which confirms the offset before patching.
  ASSERT_EQ(WordAt(good, titleLengthAt), 4);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = good;
    // Writes the four bytes of value at offset, low byte first.
    for (int i = 0; i < 4; ++i)
      bytes[c.offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(c.value >> (8 * i));
    ExpectRefused(bytes);
  }
}

TEST(DataLogRead, RefusedFileLeavesTheDataSetAndShowsTheWarning) {
  test::TempDir dir;
  DatFixture f;
  const auto good = f.Build();
  WriteAll(dir.path() / "good.dat", good);
  // One byte short of the last sample.
  WriteAll(dir.path() / "bad.dat", {good.begin(), good.end() - 1});

  RecordingMessageBoxes boxes;
  RecordedHeader header;
  ASSERT_TRUE(ReadParFile(dir.path() / "good.dat", header, boxes));
  EXPECT_EQ(header.FileName, dir.path() / "good.dat");
  const RecordedHeader before = header;

  for (const char* name : {"bad.dat", "missing.dat"}) {
    SCOPED_TRACE(name);
    // Cleared for each file, so each file must show exactly one warning of its own.
    boxes.boxes.clear();
    EXPECT_FALSE(ReadParFile(dir.path() / name, header, boxes));
    // A failed read, whether the file is bad or missing, leaves the earlier data set as it was.
    EXPECT_EQ(header, before);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].body, "This is not a file of data!");
    EXPECT_EQ(boxes.boxes[0].caption, "Data read error.");
    EXPECT_EQ(boxes.boxes[0].style, MsgStyle::Warning);
  }
}

TEST(DataLogRead, HugeFileIsReadOnlyAsFarAsItsHeader) {
  test::TempDir dir;
  DatFixture f;
  f.sampleCount = 50'000'000;  // 200 MB of samples that need not be there to read the header
  auto bytes = f.Build();
  // Drops the fixture's 8 sample bytes and keeps only the header.
  bytes.resize(bytes.size() - f.samples.size() * 2);
  const auto path = dir.path() / "big.dat";
  WriteAll(path, bytes);
  // 200,000,000 bytes are 50,000,000 samples of 4 bytes, so the promised samples fit. The path
  // overload of ReadDataLogHeader reads the file itself.
  std::filesystem::resize_file(path, bytes.size() + 200'000'000ull);  // sparse
  const auto read = ReadDataLogHeader(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(read.header->SampleCount, 50'000'000);
}

// ---- Writing ----

class WriteInfoTest : public ::testing::Test {
 protected:
  WriteInfoTest() {
    // Error i gets code 1000 + i, so flagged error 8 writes "1008".
    for (std::size_t i = 0; i < errors.size(); ++i)
      errors[i].Code = static_cast<std::int32_t>(1000 + i);
    channels[0].Name = "Speed";
    channels[0].Label = "n";
    channels[0].Kind = 2;
    channels[0].Shift = 3;
    channels[0].Signed = true;
    channels[0].MetricUnit = "rpm";
    channels[0].AmericanUnit = "RPM";
    channels[0].Factor = 1000;
    channels[0].Offset = 5;
    channels[1].Name = "Rack";
    graphSet.Title = "Test run";
    graphSet.Scale[3] = 1.5f;
    source.listKey = 0x12345;  // beyond 16 bits: only 0x2345 is stored
    // Written as whole milliseconds: 12345, which reads back as 12.345 s.
    source.elapsedSeconds = 12.3456;
    // Only the first 2 of the 15 channel records are written.
    source.channelCount = 2;
    source.channels = channels;
    source.errors = errors;
    // Points at the fixture's own member, which lives as long as source.
    source.graphSet = &graphSet;
    source.date = {2010, 3, 5};
    source.marginLeftMm = 20;
    source.marginTopMm = 15;
  }

  // What an ECU with every answer tells.
  static EcuSnapshot AnsweringEcu() {
    EcuSnapshot ecu;
    ecu.identWords = {520, 3, 1, 31407};
    // Read back as five little-endian words, 0x1234 to 0x0640.
    ecu.engineHours = {0x34, 0x12, 0x72, 0x06, 0xB8, 0x06, 0x89, 0x03, 0x40, 0x06};
    ecu.vin = "AB12";
    // d1 = 0x05: errors 8 and 10; d15 bit 7: error 127.
    ecu.errorBitmap = {0x00, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80};
    ecu.engineMode = 1;
    for (std::size_t i = 0; i < ecu.loadProfile.size(); ++i)
      ecu.loadProfile[i] = static_cast<std::uint8_t>(i);
    return ecu;
  }

  // The default is 8 bytes, two samples of two words (1, 2 and 3, 4). The file is kept for offset
  // checks. A failed read returns an empty header, so that the test goes on and reports the EXPECT
  // failures.
  RecordedHeader WriteAndRead(std::vector<std::uint8_t> samples = {1, 0, 2, 0, 3, 0, 4, 0}) {
    const auto path = dir.path() / "run.dat";
    EXPECT_TRUE(WriteDataLogFile(path, ecu, source, samples, boxes));
    file = ReadAll(path);
    const auto read = ReadDataLogHeader(file);
    EXPECT_TRUE(read);
    return read ? *read.header : RecordedHeader{};
  }

  test::TempDir dir;
  RecordingMessageBoxes boxes;
  EcuSnapshot ecu = AnsweringEcu();
  // 128 entries, one per error bit of the 16-byte bitmap.
  std::array<TErrClass, 128> errors{};
  std::array<TDataClass, 15> channels{};
  TSetClass graphSet;
  DataLogInfoSource source;
  std::vector<std::uint8_t> file;
};

TEST_F(WriteInfoTest, EveryFieldReadsBack) {
  const RecordedHeader h = WriteAndRead();
  EXPECT_EQ(h.FormatVersion, 14);
  EXPECT_EQ(h.FileKey, 0x2345);
  EXPECT_EQ(h.SampleCount, 2);
  EXPECT_DOUBLE_EQ(h.Duration, 12.345);  // milliseconds truncated
  EXPECT_EQ(h.IdentWords, (std::array<std::int32_t, 4>{520, 3, 1, 31407}));
  // The zero position byte is written as 0, whatever the ECU told.
  EXPECT_EQ(h.ZeroPos, 0);
  EXPECT_EQ(h.HoursWords, (std::array<std::uint16_t, 5>{0x1234, 0x0672, 0x06B8, 0x0389, 0x0640}));
  EXPECT_EQ(h.Vin, "AB12");
  // The codes of errors 8, 10 and 127 from the list's table.
  EXPECT_EQ(h.ErrorCodes, (std::vector<std::string>{"1008", "1010", "1127"}));
  EXPECT_EQ(h.EngineMode, 1);
  for (std::size_t i = 0; i < 100; ++i)
    EXPECT_EQ(h.LoadProfile[i], i);
  EXPECT_EQ(h.ChannelCount, 2);
  EXPECT_EQ(h.Channels[0], channels[0]);
  EXPECT_EQ(h.Channels[1], channels[1]);
  EXPECT_EQ(h.RecordDay, 5);
  EXPECT_EQ(h.RecordMonth, 3);
  EXPECT_EQ(h.RecordYear, 2010);
  EXPECT_EQ(h.GraphSet.Title, "Test run");
  EXPECT_FLOAT_EQ(h.GraphSet.Scale[3], 1.5f);
  EXPECT_EQ(h.MarginLeftMm, 20);
  EXPECT_EQ(h.MarginTopMm, 15);
  EXPECT_EQ(WordAt(file, h.SampleOffset(1)), 3);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(WriteInfoTest, FlaggedErrorsBeyondTheListsTableHaveNoCode) {
  // Only errors 0 to 9 have codes. Error 8 keeps its code; 10 and 127 lie beyond the table and are
  // left out.
  source.errors = std::span(errors).first(10);
  EXPECT_EQ(WriteAndRead().ErrorCodes, (std::vector<std::string>{"1008"}));
}

TEST_F(WriteInfoTest, FixedOffsetsOfVersion14) {
  WriteAndRead();
  ASSERT_GT(file.size(), 63u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 20), "HalvoDadidu_ORV_V1.4");
  // Magic takes 20 bytes, sample count 4, key 2 and duration 4, so N is at 30.
  EXPECT_EQ(WordAt(file, 30), 2);    // N
  EXPECT_EQ(WordAt(file, 32), 520);  // identification word 0
  // The fourth identification word, at 32 + 3 * 4.
  EXPECT_EQ(WordAt(file, 44), 31407);
  EXPECT_EQ(file[48], 0);               // zero position byte
  EXPECT_EQ(WordAt(file, 49), 0x1234);  // engine-hours word 0
  EXPECT_EQ(WordAt(file, 57), 0x0640);  // word 4
  // A 4-byte length field at 59 puts the text at 63 and the terminator at 67.
  EXPECT_EQ(WordAt(file, 59), 5);       // VIN length: "AB12" + 1
  // Two characters scrambled with the key's low byte, the terminator plain.
  EXPECT_EQ(file[63], 'A' ^ 0x45);
  EXPECT_EQ(file[67], 0);
}

TEST_F(WriteInfoTest, EmptyRecordingOpensWithIntervalZero) {
  source.elapsedSeconds = 0;
  const RecordedHeader h = WriteAndRead({});
  EXPECT_EQ(h.SampleCount, 0);
  // With no samples the interval is 0 rather than a division by zero.
  EXPECT_EQ(h.Interval, 0.0);
  EXPECT_EQ(h.Duration, 0.0);
  // No sample bytes follow the header.
  EXPECT_EQ(h.FirstSampleOffset, file.size());
}

TEST_F(WriteInfoTest, RecordingFileGivesTheSamplesItHolds) {
  const auto recording = dir.path() / "temp.dat";
  // 11 bytes hold two whole 4-byte records. The 3 bytes left over are dropped.
  WriteAll(recording, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6});  // 2.75 records of two words
  struct Case {
    std::int64_t asked;
    std::int32_t written;
  };
  // Asking for more than the recording holds gives only what it holds, and asking for 0 gives an
  // empty file.
  for (const auto& c : {Case{2, 2}, Case{10, 2}, Case{0, 0}}) {
    SCOPED_TRACE(c.asked);
    const auto path = dir.path() / "run.dat";
    ASSERT_TRUE(WriteDataLogFile(path, ecu, source, recording, c.asked, boxes));
    const auto bytes = ReadAll(path);
    const auto read = ReadDataLogHeader(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read.header->SampleCount, c.written);
    EXPECT_EQ(bytes.size(), read.header->FirstSampleOffset + 4u * c.written);
    if (c.written > 0) {
      // The second word of record 1 in the recording is 4.
      EXPECT_EQ(WordAt(bytes, read.header->SampleOffset(1) + 2), 4);
    }
  }
}

TEST_F(WriteInfoTest, UncreatableFileIsReportedAndLeavesNothing) {
  // The parent folder does not exist, so the file cannot be created.
  const auto path = dir.path() / "no such folder" / "run.dat";
  const std::vector<std::uint8_t> samples = {1, 0, 2, 0};
  EXPECT_FALSE(WriteDataLogFile(path, ecu, source, samples, boxes));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].body, "Failed to create file: `" + path.string() + "`");
  EXPECT_EQ(boxes.boxes[0].caption, "Data record error.");
  EXPECT_EQ(boxes.boxes[0].style, MsgStyle::Error);
}

TEST_F(WriteInfoTest, FailedWriteKeepsTheOldFile) {
  // A folder where the file should go: the rename fails, the folder stays as it was.
  const auto path = dir.path() / "run.dat";
  // A non-empty folder at the target path makes the final rename fail.
  std::filesystem::create_directory(path);
  std::ofstream(path / "inside") << "x";
  const std::vector<std::uint8_t> samples = {1, 0, 2, 0};
  EXPECT_FALSE(WriteDataLogFile(path, ecu, source, samples, boxes));
  EXPECT_TRUE(std::filesystem::exists(path / "inside"));
  // No temporary file is left behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
    ++entries;
  // Only the folder run.dat remains in the temporary folder.
  EXPECT_EQ(entries, 1);
}

// ---- Asking the ECU for the file ----

class EcuSnapshotTest : public ::testing::Test {
 protected:
  EcuSnapshotTest() {
    port.SetInputTimeout(10);
    exchange.SetPort(&port);
    // window records each time the link-lost window is shown.
    exchange.SetLinkLostView(&window);
  }

  // Good replies to every request of the snapshot, in order.
  void ScriptGoodEcu(std::uint16_t blockVersion) {
    port.script = {
        ScriptedPort::Good(0x09,
                           {static_cast<std::uint8_t>(blockVersion & 0xFF),
                            static_cast<std::uint8_t>(blockVersion >> 8), 3, 0, 1, 0, 0xAF, 0x7A}),
        ScriptedPort::Good(0x09, {0x34, 0x12, 0x72, 0x06, 0xB8, 0x06, 0x89, 0x03, 0x40, 0x06}),
        ScriptedPort::Good(0x09, Vin("AB12")),
        ScriptedPort::Good(0x09, {0x00, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}),
    };
    // Only block version 520 gets a reply to the mode request here. Other versions that are asked
    // need one inserted.
    if (blockVersion == 520) port.script.push_back(ScriptedPort::Good(0x09, {1}));
    // Five rows of 20 bytes carry the profile values 0 to 99 in order.
    for (std::uint8_t r = 0; r < 5; ++r) {
      std::vector<std::uint8_t> row(20);
      for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = static_cast<std::uint8_t>(r * 20 + i);
      port.script.push_back(ScriptedPort::Good(0x09, row));
    }
  }
  static std::vector<std::uint8_t> Vin(const std::string& text) {
    // text must fit in the 32 zero-padded bytes.
    std::vector<std::uint8_t> bytes(32, 0);
    std::copy(text.begin(), text.end(), bytes.begin());
    return bytes;
  }
  // Bytes 0..4 of each request, in the order sent; a repeated request counts once.
  std::vector<std::vector<std::uint8_t>> Asked() const {
    std::vector<std::vector<std::uint8_t>> asked;
    for (const auto& r : port.requests) {
      // Each request must be at least 5 bytes long.
      std::vector<std::uint8_t> head(r.begin(), r.begin() + 5);
      if (asked.empty() || asked.back() != head) asked.push_back(std::move(head));
    }
    return asked;
  }

  RecordingMessageBoxes boxes;
  ScriptedPort port;
  test::RecordingLinkLost window;
  // Declared after boxes, so boxes exists before exchange is built from it.
  Exchange exchange{boxes};
};

TEST_F(EcuSnapshotTest, AnsweringEcuIsAskedInOrder) {
  ScriptGoodEcu(520);
  const EcuSnapshot ecu = TakeEcuSnapshot(exchange);
  EXPECT_EQ(ecu.identWords, (std::array<std::int32_t, 4>{520, 3, 1, 31407}));
  EXPECT_EQ(ecu.engineHours, (std::array<std::uint8_t, 10>{0x34, 0x12, 0x72, 0x06, 0xB8, 0x06, 0x89,
                                                           0x03, 0x40, 0x06}));
  EXPECT_EQ(ecu.vin, "AB12");
  EXPECT_EQ(ecu.errorBitmap, (std::array<std::uint8_t, 16>{0x00, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                           0, 0, 0, 0x80}));
  EXPECT_EQ(ecu.engineMode, 1);
  for (std::size_t i = 0; i < 100; ++i)
    EXPECT_EQ(ecu.loadProfile[i], i);
  EXPECT_TRUE(window.shown.empty());

  const std::vector<std::vector<std::uint8_t>> expected = {
      {0x09, 0x80, 0, 0, 0}, {0x09, 0x81, 0, 0, 0}, {0x09, 0x82, 0, 0, 0}, {0x09, 0x83, 0, 0, 0},
      {0x09, 0x89, 2, 0, 0}, {0x09, 0x8A, 0, 0, 0}, {0x09, 0x8A, 1, 0, 0}, {0x09, 0x8A, 2, 0, 0},
      {0x09, 0x8A, 3, 0, 0}, {0x09, 0x8A, 4, 0, 0}};
  // A good ECU needs no repeated request, so the raw count matches the distinct list.
  EXPECT_EQ(port.requests.size(), expected.size());
  EXPECT_EQ(Asked(), expected);
}

TEST_F(EcuSnapshotTest, SilentEcuGivesTheFailureValuesAndEveryRequestIsStillMade) {
  // Every request, and every repeat of it, goes unanswered.
  port.standing = {ScriptedPort::Kind::Silence, {}};
  const EcuSnapshot ecu = TakeEcuSnapshot(exchange);
  EXPECT_EQ(ecu.identWords, (std::array<std::int32_t, 4>{}));
  EXPECT_EQ(ecu.engineHours, (std::array<std::uint8_t, 10>{}));
  EXPECT_EQ(ecu.vin, "");
  EXPECT_EQ(ecu.errorBitmap, (std::array<std::uint8_t, 16>{}));
  EXPECT_EQ(ecu.engineMode, kEngineModeUnknown);
  EXPECT_EQ(ecu.loadProfile, (std::array<std::uint8_t, 100>{}));
  // Block version 0 (no identification) is below 200: the mode was asked and failed.
  EXPECT_EQ(Asked().size(), 10u);
  EXPECT_EQ(Asked()[4], (std::vector<std::uint8_t>{0x09, 0x89, 2, 0, 0}));
  EXPECT_EQ(exchange.LastExchangeError, Msg(msgErrLinkLost));
  EXPECT_EQ(window.shown.size(), 1u);  // one window for the whole snapshot
}

TEST_F(EcuSnapshotTest, IdentificationHoursAndErrorsOpenTheLinkLostWindow) {
  // Request k alone goes unanswered; the others answer.
  const bool opens[] = {true, true, false, true, false, false, false, false, false, false};
  for (std::size_t k = 0; k < std::size(opens); ++k) {
    SCOPED_TRACE(k);
    ScriptGoodEcu(520);
    const auto at = port.script.erase(port.script.begin() + static_cast<std::ptrdiff_t>(k));
    // kMaxAttempts silences take the place of the one good reply, so every attempt of request k
    // fails and the later requests still get their replies.
    port.script.insert(at, kMaxAttempts, {ScriptedPort::Kind::Silence, {}});
    window.shown.clear();
    TakeEcuSnapshot(exchange);
    EXPECT_EQ(window.shown.size(), opens[k] ? 1u : 0u);
    // Closed between cases so that the next case can open it again.
    exchange.CloseLinkLostWindow();
  }
}

// A refresh replaces what the ECU answers and keeps what it told before where it does not.
TEST_F(EcuSnapshotTest, RefreshKeepsWhatAnUnansweredRequestWouldHaveReplaced) {
  EcuSnapshot known;
  known.identWords = {530, 9, 9, 9};
  known.engineHours.fill(0xEE);
  known.vin = "KNOWN";
  known.errorBitmap.fill(0x11);
  known.engineMode = 0;
  known.loadProfile.fill(0xAA);

  EcuSnapshot answered;  // what ScriptGoodEcu answers
  answered.identWords = {520, 3, 1, 31407};
  answered.engineHours = {0x34, 0x12, 0x72, 0x06, 0xB8, 0x06, 0x89, 0x03, 0x40, 0x06};
  answered.vin = "AB12";
  answered.errorBitmap = {0x00, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80};
  answered.engineMode = 1;
  for (std::size_t i = 0; i < answered.loadProfile.size(); ++i)
    answered.loadProfile[i] = static_cast<std::uint8_t>(i);

  // Request k alone goes unanswered: identification, hours, text, errors, mode, rows 0..4.
  for (std::size_t k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    ScriptGoodEcu(520);
    const auto at = port.script.erase(port.script.begin() + static_cast<std::ptrdiff_t>(k));
    port.script.insert(at, kMaxAttempts, {ScriptedPort::Kind::Silence, {}});
    EcuSnapshot s = known;
    RefreshEcuSnapshot(exchange, s);
    exchange.CloseLinkLostWindow();

    EcuSnapshot expected = answered;
    switch (k) {
      case 0:
        expected.identWords = known.identWords;
        break;
      case 1:
        expected.engineHours = known.engineHours;
        break;
      case 2:
        expected.vin = known.vin;
        break;
      case 3:
        expected.errorBitmap = known.errorBitmap;
        break;
      case 4:
        expected.engineMode = known.engineMode;
        break;
      default: {
        // Rows are kLoadProfileBlockBytes apart. For example, k = 6 keeps the old bytes of row 1.
        const auto row = static_cast<std::ptrdiff_t>((k - 5) * kLoadProfileBlockBytes);
        std::fill_n(expected.loadProfile.begin() + row, kLoadProfileBlockBytes, 0xAA);
      }
    }
    EXPECT_EQ(s.identWords, expected.identWords);
    EXPECT_EQ(s.engineHours, expected.engineHours);
    EXPECT_EQ(s.vin, expected.vin);
    EXPECT_EQ(s.errorBitmap, expected.errorBitmap);
    EXPECT_EQ(s.engineMode, expected.engineMode);
    EXPECT_EQ(s.loadProfile, expected.loadProfile);
  }

  // A silent ECU changes nothing.
  port.script.clear();
  port.standing = {ScriptedPort::Kind::Silence, {}};
  EcuSnapshot s = known;
  RefreshEcuSnapshot(exchange, s);
  EXPECT_EQ(s.identWords, known.identWords);
  EXPECT_EQ(s.vin, known.vin);
  EXPECT_EQ(s.engineMode, known.engineMode);
  EXPECT_EQ(s.loadProfile, known.loadProfile);
}

TEST_F(EcuSnapshotTest, EngineModeIsAskedOnlyOfVersionsThatKnowIt) {
  struct Case {
    std::uint16_t blockVersion;
    bool asked;
  };
  // The mode is asked of 199 and of 510 to 549 in these cases, and not of 200, 300 or 550.
  const Case cases[] = {{520, true},  {199, true},  {510, true}, {549, true},
                        {300, false}, {200, false}, {550, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blockVersion);
    port.requests.clear();
    port.script.clear();
    ScriptGoodEcu(c.blockVersion);
    // ScriptGoodEcu answers the mode request only for 520; the others get mode 1 here.
    if (c.blockVersion != 520 && c.asked)
      port.script.insert(port.script.begin() + 4, ScriptedPort::Good(0x09, {1}));
    const EcuSnapshot ecu = TakeEcuSnapshot(exchange);
    EXPECT_EQ(ecu.engineMode, c.asked ? 1 : kEngineModeUnknown);
    bool modeRequested = false;
    for (const auto& r : port.requests)
      if (r[1] == 0x89) modeRequested = true;
    EXPECT_EQ(modeRequested, c.asked);
    // Skipping the mode does not shift the replies for the profile rows.
    EXPECT_EQ(ecu.loadProfile[99], 99);
  }
}

TEST(EcuSnapshotSim, SimulatedEcuHeaderReadsBack) {
  FakeClock clock;
  sim::EcuModel ecu(clock);
  sim::SimulatedPortDriver port(clock, ecu);
  // Connect is asserted right after, so the address is set before connecting.
  port.SetPortAdr(1);
  ASSERT_TRUE(port.Connect());
  RecordingMessageBoxes boxes;
  Exchange exchange(boxes);
  exchange.SetPort(&port);
  std::array<TErrClass, 128> errors{};
  for (std::size_t i = 0; i < errors.size(); ++i)
    errors[i].Code = static_cast<std::int32_t>(i);
  DataLogInfoSource source;
  source.channelCount = 1;
  source.errors = errors;
  LeWriter w;
  // The magic and a sample count of 0 are written by hand, and WriteInfo appends the rest of the
  // header.
  w.Bytes(kDataLogMagics[0].text);
  w.I32(0);
  WriteInfo(TakeEcuSnapshot(exchange), source, w);
  const auto read = ReadDataLogHeader(w.Data());
  ASSERT_TRUE(read);
  const RecordedHeader& h = *read.header;
  const auto& cfg = ecu.Config();
  EXPECT_EQ(h.IdentWords, (std::array<std::int32_t, 4>{cfg.blockVersion, cfg.versionWord1,
                                                       cfg.versionWord2, cfg.applicationId}));
  EXPECT_EQ(h.Vin, cfg.vin);
  // The fifth hours word carries the rack zero times 16.
  EXPECT_EQ(h.HoursWords[4], cfg.rackZero * 16);
  EXPECT_EQ(h.HoursWords[1], cfg.hours16[1]);
  EXPECT_EQ(h.EngineMode, cfg.governorMode);
  EXPECT_FALSE(h.ErrorCodes.empty());  // the simulated engine starts with an active error
  EXPECT_NE(h.LoadProfile, (std::array<std::uint8_t, 100>{}));
}

}  // namespace
}  // namespace orv
