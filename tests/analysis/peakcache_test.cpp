// The peaks kept between runs: used while the recording is unchanged, built again when it
// changed or the cache file is damaged, and built in the background on request.

#include "analysis/peaks/peakcache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "analysis/peaks/peakbuild.h"
#include "base/atomicfile.h"
#include "measure/datalog_fixture.h"
#include "temp_dir.h"

namespace orv {
namespace {

class PeakCacheTest : public ::testing::Test {
 protected:
  // A two-channel recording whose first channel rises from `base`.
  std::filesystem::path Write(std::uint16_t base, int samples = 1000) {
    test::DatFixture f;
    f.sampleCount = samples;
    f.durationMs = static_cast<std::uint32_t>(samples) * 20;
    f.samples.clear();
    for (int i = 0; i < samples; ++i) {
      f.samples.push_back(static_cast<std::uint16_t>(base + i));
      f.samples.push_back(static_cast<std::uint16_t>(i % 90));
    }
    const std::vector<std::uint8_t> bytes = f.Build();
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path_;
  }

  // Sets the file's modification time, as a later save would.
  void Touch(std::int64_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path_.c_str(), times, 0), 0);
  }

  std::filesystem::path CacheFile() const {
    return PeakCacheFile(cache_.path(), PeakFileIdOf(path_)->path);
  }

  test::TempDir dir_;
  test::TempDir cache_;
  std::filesystem::path path_ = dir_.path() / "run.dat";
};

TEST_F(PeakCacheTest, UsedWhileTheFileIsUnchangedAndRebuiltWhenItChanges) {
  Write(1000);
  Touch(1'700'000'000);
  const auto first = LoadOrBuildPeaks(path_, cache_.path());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->origin, PeakOrigin::Built);
  EXPECT_TRUE(std::filesystem::exists(CacheFile()));

  const auto again = LoadOrBuildPeaks(path_, cache_.path());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->origin, PeakOrigin::Cache);
  EXPECT_EQ(again->summary.blockLow, first->summary.blockLow);
  EXPECT_EQ(again->summary.groupHigh, first->summary.groupHigh);

  // Same size, new contents and a new time: built again, with the new values.
  Write(5000);
  Touch(1'700'000'100);
  const auto changed = LoadOrBuildPeaks(path_, cache_.path());
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->origin, PeakOrigin::Built);
  EXPECT_EQ(changed->summary.blockLow[0], 5000);
  EXPECT_EQ(LoadOrBuildPeaks(path_, cache_.path())->origin, PeakOrigin::Cache);

  // Longer, same time: built again.
  Write(5000, 1300);
  Touch(1'700'000'100);
  const auto longer = LoadOrBuildPeaks(path_, cache_.path());
  ASSERT_TRUE(longer);
  EXPECT_EQ(longer->origin, PeakOrigin::Built);
  EXPECT_EQ(longer->summary.source.sampleCount, 1300);
}

TEST_F(PeakCacheTest, DamagedCacheIsRefusedAndReplaced) {
  Write(1000);
  const auto built = LoadOrBuildPeaks(path_, cache_.path());
  ASSERT_TRUE(built);
  const std::vector<std::uint8_t> good = EncodePeakCache(built->id, built->summary);
  const auto decoded = DecodePeakCache(good, built->id);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->source, built->summary.source);
  EXPECT_EQ(decoded->blockHigh, built->summary.blockHigh);

  // Every cut, and a flipped byte anywhere, is refused.
  for (std::size_t n = 0; n < good.size(); ++n)
    ASSERT_FALSE(DecodePeakCache(std::span(good).first(n), built->id)) << "cut at " << n;
  for (std::size_t at = 0; at < good.size(); at += 7) {
    std::vector<std::uint8_t> bad = good;
    bad[at] ^= 0x10;
    ASSERT_FALSE(DecodePeakCache(bad, built->id)) << "byte " << at;
  }
  // The cache of another file, or of this one at another time, is not taken.
  PeakFileId other = built->id;
  other.path += "x";
  EXPECT_FALSE(DecodePeakCache(good, other));
  other = built->id;
  other.modifiedNs += 1;
  EXPECT_FALSE(DecodePeakCache(good, other));

  // A damaged file in the cache: built again and the cache repaired.
  ASSERT_TRUE(WriteFileAtomic(CacheFile(), std::span(good).first(good.size() / 2)));
  const auto rebuilt = LoadOrBuildPeaks(path_, cache_.path());
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(rebuilt->origin, PeakOrigin::Built);
  EXPECT_EQ(LoadCachedPeaks(path_, cache_.path())->origin, PeakOrigin::Cache);
}

TEST_F(PeakCacheTest, RecordingWithoutSamplesIsCachedToo) {
  Write(1000, 0);
  const auto built = LoadOrBuildPeaks(path_, cache_.path());
  ASSERT_TRUE(built);
  EXPECT_EQ(built->summary.Blocks(), 0);
  const auto cached = LoadOrBuildPeaks(path_, cache_.path());
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->origin, PeakOrigin::Cache);
  EXPECT_TRUE(cached->summary.blockLow.empty());
}

TEST_F(PeakCacheTest, NotADataLogGivesNothing) {
  std::ofstream(path_) << "not a recording";
  EXPECT_FALSE(LoadOrBuildPeaks(path_, cache_.path()));
  EXPECT_FALSE(LoadOrBuildPeaks(dir_.path() / "missing.dat", cache_.path()));
  EXPECT_FALSE(LoadOrBuildPeaks(dir_.path(), cache_.path()));
  EXPECT_TRUE(std::filesystem::is_empty(cache_.path()));
}

TEST_F(PeakCacheTest, KeepsTheNewestFiles) {
  for (int i = 0; i < 5; ++i) {
    const auto p = cache_.path() / ("f" + std::to_string(i) + ".pks");
    std::ofstream(p) << i;
    std::filesystem::last_write_time(
        p, std::filesystem::file_time_type::clock::now() - std::chrono::hours(10 - i));
  }
  std::ofstream(cache_.path() / "keep.txt") << "not ours";
  PrunePeakCache(cache_.path(), 2);
  EXPECT_FALSE(std::filesystem::exists(cache_.path() / "f2.pks"));
  EXPECT_TRUE(std::filesystem::exists(cache_.path() / "f3.pks"));
  EXPECT_TRUE(std::filesystem::exists(cache_.path() / "f4.pks"));
  EXPECT_TRUE(std::filesystem::exists(cache_.path() / "keep.txt"));
}

// The cache file is written in pieces and may be stopped before or between them; a stopped
// write leaves neither the file nor a part of it.
TEST_F(PeakCacheTest, CacheWriteStopsBetweenPiecesAndLeavesNothing) {
  // A summary of several pieces of keys each way, behind a header of no whole number of words.
  PeakFileId id{.path = "/rec/run.dat", .size = 10'000'000, .modifiedNs = 42};
  PeakSummary s;
  s.source.channelCount = 1;
  s.source.keys[0] = PeakKey{0xFFFF, 0};
  s.blockSamples = 16;
  s.source.sampleCount = 16 * 150'000;
  for (int b = 0; b < 150'000; ++b) {
    s.blockLow.push_back(static_cast<std::uint16_t>(b));
    s.blockHigh.push_back(static_cast<std::uint16_t>(b * 7));
  }
  const std::vector<std::uint8_t> whole = EncodePeakCache(id, s);
  ASSERT_TRUE(DecodePeakCache(whole, id));
  struct Case {
    const char* name;
    int yes;  // how often keepGoing says yes before it says no; -1: always
    bool written;
  };
  // Asked before the file is made, then before the header, three pieces of low keys, three of
  // high keys and the checksum.
  for (const Case c : {Case{"never stopped", -1, true}, Case{"stopped before", 0, false},
                       Case{"stopped after the header", 2, false},
                       Case{"stopped before the checksum", 8, false}}) {
    SCOPED_TRACE(c.name);
    const test::TempDir folder;
    const auto cache = folder.path() / "Peaks";
    int asks = 0;
    const bool written = WritePeakCache(cache, id, s, [&] { return c.yes < 0 || asks++ < c.yes; });
    EXPECT_EQ(written, c.written);
    if (c.written) {
      EXPECT_EQ(ReadFileHead(PeakCacheFile(cache, id.path), whole.size() + 1), whole);
    } else {
      EXPECT_TRUE(!std::filesystem::exists(cache) || std::filesystem::is_empty(cache));
    }
  }

  // A build stopped at its last read writes no cache either.
  Write(1000);
  EXPECT_FALSE(LoadOrBuildPeaks(
      path_, cache_.path(), [](std::uint64_t done, std::uint64_t total) { return done < total; }));
  EXPECT_TRUE(std::filesystem::is_empty(cache_.path()));
}

TEST_F(PeakCacheTest, BackgroundJobFinishesOrStops) {
  Write(1000, 200'000);
  {
    PeakBuildJob job(path_, cache_.path());
    for (int i = 0; i < 1000 && !job.Finished(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(job.Finished());
    EXPECT_EQ(job.Percent(), 100);
    const auto result = job.Take();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->summary.source.sampleCount, 200'000);
    EXPECT_FALSE(job.Take());
  }
  // A job dropped at once ends without harm.
  std::filesystem::remove_all(cache_.path());
  { PeakBuildJob job(path_, cache_.path()); }
}

}  // namespace
}  // namespace orv
