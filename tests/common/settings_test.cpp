/*
 * Checks the binary store. EncodeStore lays Settings out as little-endian fields with a
 * length-prefixed name, DecodeStore reads back only as many fields as the bytes hold and leaves
 * the rest of its target untouched, and RepairSettings resets out-of-range values to their
 * defaults. ReadStoreFile and SaveStoreFile apply these to a file on disk, and ReadStoreFile also
 * repairs what it reads, as the short-file case shows. Failures go through a message-box interface
 * that the tests record instead of showing.
 */
#include "common/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "base/atomicfile.h"
#include "common/catalogue.h"
#include "recorders.h"
#include "temp_dir.h"

namespace orv {
namespace {

// Reassembles a little-endian 32-bit value; the top byte is widened to unsigned before its shift,
// so a byte of 0x80 or more lands in the sign bit, e.g. EC FF FF FF gives -20.
std::int32_t I32At(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                   static_cast<std::uint32_t>(b[at + 3]) << 24);
}

void WriteBytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& b) {
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Non-default values for the stored fields, with an 8-bit name, so a round trip that dropped,
// swapped or narrowed a field would show.
Settings Sample() {
  Settings s = DefaultSettings();
  s.sampleRateIndex = 10;
  s.logLimitIndex = 8;
  s.portSelection = 13;
  s.channelCount = 7;
  s.marginLeftMm = 12;
  s.marginTopMm = 34;
  s.graphMode = 1;
  s.measureWindowLeft = -20;
  s.measureWindowTop = 300;
  s.liveViewLeft = 1900;
  s.liveViewTop = 2;
  s.liveViewWidth = 800;
  s.liveViewHeight = 600;
  s.liveViewGraphOn = true;
  s.lastFileName = "run\xe9 7.dat";  // an 8-bit name
  s.gridToggle = true;
  s.colorToggle = true;
  s.units = 1;
  s.inputTimeoutMs = 120;
  s.fileNaming = 1;
  return s;
}

TEST(StoreFormat, DefaultsGiveTheSeventyNineByteLayout) {
  const auto b = EncodeStore(DefaultSettings());
  ASSERT_EQ(b.size(), 79u);
  struct Field {
    std::size_t offset;
    std::int32_t value;
  };
  // Layout traced from the defaults: six 32-bit fields at 0 to 23, graphMode as one byte at 24,
  // six more 32-bit fields at 25 to 48, one byte at 49, the name length at 50 (11, counting the
  // zero after the ten name bytes), the name at 54, the two toggle bytes at 65 and 66, then three
  // 32-bit fields at 67, 71 and 75, ending at 79.
  const Field ints[] = {{0, 3},   {4, 0},   {8, 1},   {12, 15}, {16, 0},   {20, 0},
                        {25, 10}, {29, 10}, {33, 50}, {37, 50}, {41, 455}, {45, 373},
                        {50, 11}, {67, 0},  {71, 10}, {75, 0}};
  for (const auto& f : ints)
    EXPECT_EQ(I32At(b, f.offset), f.value) << "offset " << f.offset;
  EXPECT_EQ(b[24], 0);  // graphMode
  EXPECT_EQ(b[49], 0);  // live view graph
  EXPECT_EQ(std::string(b.begin() + 54, b.begin() + 64), "halvo1.dat");
  EXPECT_EQ(b[64], 0);  // the name's terminating zero
  EXPECT_EQ(b[65], 0);  // grid
  EXPECT_EQ(b[66], 0);  // colour
}

TEST(StoreFormat, EveryFieldSurvivesARoundTrip) {
  const Settings s = Sample();
  const auto b = EncodeStore(s);
  // The size is the 68 fixed bytes plus the name and its terminating zero.
  EXPECT_EQ(b.size(), 68u + s.lastFileName.size() + 1);
  Settings back{};
  DecodeStore(b, back);
  EXPECT_EQ(back, s);
}

TEST(StoreFormat, LongestNameGivesA324ByteFileAndLongerNamesAreCut) {
  Settings s = DefaultSettings();
  s.lastFileName = std::string(255, 'n');
  auto b = EncodeStore(s);
  // 68 + 255 + 1 = 324, and the stored length 256 counts the zero; a 300-byte name is cut to 255,
  // so the file never grows past 324.
  EXPECT_EQ(b.size(), 324u);
  EXPECT_EQ(I32At(b, 50), 256);

  s.lastFileName = std::string(300, 'n');
  b = EncodeStore(s);
  EXPECT_EQ(b.size(), 324u);
  Settings back{};
  DecodeStore(b, back);
  EXPECT_EQ(back.lastFileName, std::string(255, 'n'));
}

TEST(StoreFormat, ShortFileKeepsWhatItHasAndLeavesTheRest) {
  const auto full = EncodeStore(Sample());
  // 25 bytes: the first seven fields; everything behind stays as it was (zero at start).
  Settings s{};
  DecodeStore(std::span(full).first(25), s);
  EXPECT_EQ(s.sampleRateIndex, 10);
  EXPECT_EQ(s.graphMode, 1);
  EXPECT_EQ(s.measureWindowLeft, 0);
  EXPECT_EQ(s.lastFileName, "");
  EXPECT_EQ(s.inputTimeoutMs, 0);

  // A field cut by the end takes the bytes present as its low-order bytes.
  std::vector<std::uint8_t> cut(full.begin(), full.begin() + 27);
  // Only two bytes of measureWindowLeft remain: 0x34 and 0x12 make 0x1234, and the whole field is
  // replaced, so the high bits set beforehand do not survive.
  cut[25] = 0x34;
  cut[26] = 0x12;
  Settings t{};
  t.measureWindowLeft = 0x7f000000;
  DecodeStore(cut, t);
  EXPECT_EQ(t.measureWindowLeft, 0x1234);

  // A name cut short ends at the end of the file.
  Settings u{};
  // 58 bytes leave four name bytes after the length field at 50, so the name stops after four
  // characters although its length said more.
  DecodeStore(std::span(full).first(58), u);
  EXPECT_EQ(u.lastFileName, "run\xe9");
}

TEST(StoreFormat, ValuesOutsideTheirRangesFallBackToTheirDefaults) {
  struct Case {
    const char* what;
    void (*spoil)(Settings&);
    bool (*repaired)(const Settings&);
  };
  // Each case spoils one field of Sample, then encodes, decodes and repairs; the field must come
  // back as its default. The time-out rows show 5 and 310 refused, and 125 refused although
  // Sample's 120 is kept.
  const Case cases[] = {
      {"rate 11", [](Settings& s) { s.sampleRateIndex = 11; },
       [](const Settings& s) { return s.sampleRateIndex == 3; }},
      {"rate -1", [](Settings& s) { s.sampleRateIndex = -1; },
       [](const Settings& s) { return s.sampleRateIndex == 3; }},
      {"limit 9", [](Settings& s) { s.logLimitIndex = 9; },
       [](const Settings& s) { return s.logLimitIndex == 0; }},
      {"port 99", [](Settings& s) { s.portSelection = 99; },
       [](const Settings& s) { return s.portSelection == 1; }},
      {"channels 0", [](Settings& s) { s.channelCount = 0; },
       [](const Settings& s) { return s.channelCount == 15; }},
      {"channels 16", [](Settings& s) { s.channelCount = 16; },
       [](const Settings& s) { return s.channelCount == 15; }},
      {"graph mode 2", [](Settings& s) { s.graphMode = 2; },
       [](const Settings& s) { return s.graphMode == 0; }},
      {"negative margin", [](Settings& s) { s.marginLeftMm = -5; },
       [](const Settings& s) { return s.marginLeftMm == 0; }},
      {"zero-size live view", [](Settings& s) { s.liveViewWidth = 0; },
       [](const Settings& s) { return s.liveViewWidth == 455; }},
      {"units 2", [](Settings& s) { s.units = 2; }, [](const Settings& s) { return s.units == 0; }},
      {"timeout 5", [](Settings& s) { s.inputTimeoutMs = 5; },
       [](const Settings& s) { return s.inputTimeoutMs == 10; }},
      {"timeout 310", [](Settings& s) { s.inputTimeoutMs = 310; },
       [](const Settings& s) { return s.inputTimeoutMs == 10; }},
      {"timeout 125", [](Settings& s) { s.inputTimeoutMs = 125; },
       [](const Settings& s) { return s.inputTimeoutMs == 10; }},
      {"naming 3", [](Settings& s) { s.fileNaming = 3; },
       [](const Settings& s) { return s.fileNaming == 0; }},
  };
  for (const auto& c : cases) {
    Settings s = Sample();
    c.spoil(s);
    Settings read{};
    DecodeStore(EncodeStore(s), read);
    RepairSettings(read);
    EXPECT_TRUE(c.repaired(read)) << c.what;
    // Window positions are free: a window may stand on a second screen to the left.
    EXPECT_EQ(read.measureWindowLeft, -20) << c.what;
  }
}

TEST(StoreFormat, UntrustworthyNameLengthStopsTheRead) {
  // Lengths 0, -1, 257 and 2^30 are all refused: fields before the length field (liveViewHeight
  // 600) are taken, the name ends as the default name, and the toggles and time-out behind it keep
  // their zero start.
  for (std::int32_t length : {0, -1, 257, 1 << 30}) {
    auto b = EncodeStore(Sample());
    for (int i = 0; i < 4; ++i)
      b[50 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    Settings s{};
    DecodeStore(b, s);
    EXPECT_EQ(s.lastFileName, "halvo1.dat") << length;
    EXPECT_FALSE(s.gridToggle) << length;
    EXPECT_EQ(s.inputTimeoutMs, 0) << length;
    EXPECT_EQ(s.liveViewHeight, 600) << length;
  }
}

TEST(StoreFormat, GarbageNeverLeavesAnIndexOutsideItsTable) {
  // A fixed seed makes the 2000 random files the same on every run.
  std::mt19937 rng(1234);
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::uint8_t> bytes(rng() % 400);
    for (auto& b : bytes)
      b = static_cast<std::uint8_t>(rng());
    // The upper three length bytes are zeroed every round, keeping the name length below 256, and
    // on even rounds below 40, so many files pass the length check and the fields behind the name
    // get decoded as well.
    if (bytes.size() > 54 && round % 2 == 0) bytes[50] = static_cast<std::uint8_t>(rng() % 40);
    if (bytes.size() > 54) bytes[51] = bytes[52] = bytes[53] = 0;
    Settings s{};
    DecodeStore(bytes, s);
    RepairSettings(s);
    ASSERT_GE(s.sampleRateIndex, 0);
    ASSERT_LT(s.sampleRateIndex, static_cast<int>(kSampleRatesMs.size()));
    ASSERT_GE(s.logLimitIndex, 0);
    ASSERT_LT(s.logLimitIndex, static_cast<int>(kLogLimitsMin.size()));
    ASSERT_GE(s.channelCount, 1);
    ASSERT_LE(s.channelCount, kMaxChannels);
    ASSERT_LE(s.lastFileName.size(), kMaxLastFileName);
    ASSERT_GE(s.inputTimeoutMs, kMinInputTimeoutMs);
    ASSERT_LE(s.inputTimeoutMs, kMaxInputTimeoutMs);
  }
}

// Each test gets a fresh temporary folder and a recorder for every message box the store functions
// raise; store() names the file inside that folder.
class StoreFile : public ::testing::Test {
 protected:
  test::TempDir dir;
  RecordingMessageBoxes boxes;
  std::filesystem::path store() const { return dir.path() / "store"; }
};

TEST_F(StoreFile, MissingStoreGivesDefaultsAndIsWrittenAtOnce) {
  Settings s{};
  s.gridToggle = true;  // the toggles keep what they had
  // A missing store returns false without being an error: defaults are loaded, the toggles already
  // in s stay, and a 79-byte default file is written without a message.
  EXPECT_FALSE(ReadStoreFile(store(), s, boxes));
  Settings expected = DefaultSettings();
  expected.gridToggle = true;
  EXPECT_EQ(s, expected);
  ASSERT_TRUE(std::filesystem::exists(store()));
  EXPECT_EQ(std::filesystem::file_size(store()), 79u);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(StoreFile, ShortStoreIsReadAsFarAsItGoesAndNotRewritten) {
  const auto full = EncodeStore(Sample());
  WriteBytes(store(), std::vector<std::uint8_t>(full.begin(), full.begin() + 25));
  Settings s{};
  // An existing file reads as true even when short, and it is left at its length rather than
  // padded or rewritten.
  EXPECT_TRUE(ReadStoreFile(store(), s, boxes));
  EXPECT_EQ(s.sampleRateIndex, 10);
  EXPECT_EQ(s.measureWindowLeft, 0);
  EXPECT_EQ(s.lastFileName, "");
  EXPECT_EQ(s.channelCount, 7);
  EXPECT_EQ(s.inputTimeoutMs, 10);  // zero is no time-out: the default stands in
  EXPECT_EQ(std::filesystem::file_size(store()), 25u);
}

TEST_F(StoreFile, OversizedStoreReadsItsFields) {
  auto b = EncodeStore(Sample());
  // 100000 bytes of 0xAB follow a valid encoding; nothing past the last field is read into the
  // settings.
  b.resize(100000, 0xAB);
  WriteBytes(store(), b);
  Settings s{};
  EXPECT_TRUE(ReadStoreFile(store(), s, boxes));
  EXPECT_EQ(s, Sample());
}

TEST_F(StoreFile, SaveReplacesTheFileWhole) {
  ASSERT_TRUE(SaveStoreFile(store(), Sample(), boxes));
  Settings s{};
  ASSERT_TRUE(ReadStoreFile(store(), s, boxes));
  EXPECT_EQ(s, Sample());
  EXPECT_EQ(std::filesystem::file_size(store()), EncodeStore(Sample()).size());
  // Only the store remains in the folder afterwards, so whatever the save writes on the way to
  // replacing it is gone.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename(), "store");
}

TEST_F(StoreFile, UnwritableStoreIsReportedAndTheProgramGoesOn) {
  // A regular file where the folder should be: nothing can be created below it.
  WriteBytes(dir.path() / "blocked", {1});
  const auto path = dir.path() / "blocked" / "store";
  Settings s{};
  // The read finds no file, loads defaults and then cannot write them, which raises exactly one
  // error box with this text.
  EXPECT_FALSE(ReadStoreFile(path, s, boxes));
  EXPECT_EQ(s, DefaultSettings());
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].body, "Fails to write to file `store`.");
  EXPECT_EQ(boxes.boxes[0].caption, "Data record error.");
  EXPECT_EQ(boxes.boxes[0].style, MsgStyle::Error);

  const Settings before = s;
  // Saving fails too, adds a second box and leaves the settings unchanged.
  EXPECT_FALSE(SaveStoreFile(path, s, boxes));
  EXPECT_EQ(s, before);
  EXPECT_EQ(boxes.boxes.size(), 2u);
}

TEST(SettingsTables, RatesAndLimitsFollowTheirIndices) {
  Settings s = DefaultSettings();
  EXPECT_EQ(SampleRateMs(s), 50);
  EXPECT_EQ(LogLimitMinutes(s), 0);
  s.sampleRateIndex = 0;
  s.logLimitIndex = 8;
  EXPECT_EQ(SampleRateMs(s), 15);
  EXPECT_EQ(LogLimitMinutes(s), 60);
  // An index of 11 lies past the rate table, so the rate of the default index 3, 50 ms, is given.
  s.sampleRateIndex = 11;  // never read outside the table
  EXPECT_EQ(SampleRateMs(s), 50);
}

}  // namespace
}  // namespace orv
