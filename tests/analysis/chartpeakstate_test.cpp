// What the main window's peaks do when: off by default and remembered, small files summarised
// at once, big ones in the background unless the cache has them, the summary dropped when the
// peaks go off.

#include "analysis/chartpeakstate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <new>
#include <system_error>
#include <thread>

#include "common/chartoptions.h"
#include "measure/datalog_fixture.h"
#include "temp_dir.h"

namespace orv {
namespace {

class ChartPeakStateTest : public ::testing::Test {
 protected:
  // Builds a recording with `samples` samples 20 ms apart (100 samples last 2000 ms), storing two
  // values per sample, all 7, and writes it under the temp directory.
  std::filesystem::path Write(const std::string& name, int samples) {
    test::DatFixture f;
    f.sampleCount = samples;
    f.durationMs = static_cast<std::uint32_t>(samples) * 20;
    f.samples.assign(static_cast<std::size_t>(samples) * 2, 7);
    const auto path = dir_.path() / name;
    const std::vector<std::uint8_t> bytes = f.Build();
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before Prepare reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // Each call gives a fresh state on the same options file and Peaks directory. A second state
  // therefore sees whatever the first saved, which the tests use to check that the choice and the
  // summaries persist.
  ChartPeakState State() { return ChartPeakState(options_, dir_.path() / "Peaks"); }

  // Polls up to 2000 times, 5 ms apart (about 10 s), and returns false on timeout so the ASSERT
  // fails instead of the test hanging.
  static bool WaitForBuild(ChartPeakState& state) {
    for (int i = 0; i < 2000; ++i) {
      if (state.CollectFinished()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // 2^30 samples: a foreground limit no test file reaches, so Prepare summarises at once.
  static constexpr std::uint64_t kBig = 1u << 30;

  // Declared before options_, so it is constructed first; options_'s initializer calls
  // dir_.path().
  test::TempDir dir_;
  std::filesystem::path options_ = dir_.path() / "chart.ini";
};

TEST_F(ChartPeakStateTest, OffByDefaultAndTheChoiceIsKept) {
  const auto file = Write("a.dat", 100);
  ChartPeakState state = State();
  EXPECT_FALSE(state.On());
  EXPECT_EQ(state.Prepare(file), ChartPeakState::Prepared::None);
  EXPECT_EQ(state.Summary(), nullptr);

  // SetOn writes the choice to the options file straight away, which both ReadChartOptions and a
  // fresh State() see.
  state.SetOn(true);
  EXPECT_TRUE(ReadChartOptions(options_).peaks);
  EXPECT_TRUE(State().On());
  EXPECT_EQ(state.Prepare(file), ChartPeakState::Prepared::Ready);
  ASSERT_NE(state.Summary(), nullptr);
  EXPECT_EQ(state.Summary()->source.sampleCount, 100);

  // Switching off drops the summary at once and stores the choice.
  state.SetOn(false);
  EXPECT_EQ(state.Summary(), nullptr);
  EXPECT_FALSE(State().On());
}

TEST_F(ChartPeakStateTest, BigFilesInTheBackgroundOnceThenFromTheCache) {
  const auto big = Write("big.dat", 50'000);
  ChartPeakState state = State();
  state.SetOn(true);
  // A limit of 0 sends every file to the background build.
  state.SetForegroundLimit(0);
  ASSERT_EQ(state.Prepare(big), ChartPeakState::Prepared::Building);
  EXPECT_EQ(state.Summary(), nullptr);
  // Opening the same file again while it builds keeps the build.
  EXPECT_EQ(state.Prepare(big), ChartPeakState::Prepared::Building);
  ASSERT_TRUE(WaitForBuild(state));
  EXPECT_FALSE(state.Building());
  ASSERT_NE(state.Summary(), nullptr);
  EXPECT_EQ(state.Summary()->source.sampleCount, 50'000);
  EXPECT_EQ(state.Prepare(big), ChartPeakState::Prepared::Ready);

  // This state reads "on" from the options file. It finds the summary the first build left in the
  // Peaks directory, so it is Ready without building.
  ChartPeakState later = State();
  later.SetForegroundLimit(0);
  EXPECT_EQ(later.Prepare(big), ChartPeakState::Prepared::Ready);
  EXPECT_FALSE(later.Building());
}

TEST_F(ChartPeakStateTest, AnotherFileOrPeaksOffStopsTheBuild) {
  const auto big = Write("big.dat", 50'000);
  const auto small = Write("small.dat", 100);
  ChartPeakState state = State();
  state.SetOn(true);
  state.SetForegroundLimit(20'000);  // the small file lies below, the big one above
  ASSERT_EQ(state.Prepare(big), ChartPeakState::Prepared::Building);
  // Preparing a file below the limit while another builds gives up the build and summarises the
  // small file at once.
  EXPECT_EQ(state.Prepare(small), ChartPeakState::Prepared::Ready);
  EXPECT_FALSE(state.Building());
  EXPECT_EQ(state.Summary()->source.sampleCount, 100);

  // Another big file (the first may have reached the cache by now).
  ASSERT_EQ(state.Prepare(Write("big2.dat", 50'000)), ChartPeakState::Prepared::Building);
  // Turning peaks off stops the running build, leaving nothing for CollectFinished to collect.
  state.SetOn(false);
  EXPECT_FALSE(state.Building());
  EXPECT_FALSE(state.CollectFinished());

  state.SetOn(true);
  std::ofstream(dir_.path() / "junk.dat") << "not a recording";
  // A file that is not a recording, and one that does not exist, both give None rather than
  // throwing.
  EXPECT_EQ(state.Prepare(dir_.path() / "junk.dat"), ChartPeakState::Prepared::None);
  EXPECT_EQ(state.Prepare(dir_.path() / "missing.dat"), ChartPeakState::Prepared::None);
}

// A build that throws, at once or on its thread, leaves the chart without a summary and the
// program running; the next file is summarised as usual.
TEST_F(ChartPeakStateTest, BuildThatThrowsLeavesNoSummary) {
  const auto file = Write("a.dat", 1000);
  const std::vector<std::pair<const char*, std::function<void()>>> throws = {
      {"file system",
       [] {
         throw std::filesystem::filesystem_error("directory_iterator::operator++",
                                                 std::make_error_code(std::errc::io_error));
       }},
      {"memory", [] { throw std::bad_alloc(); }},
      {"not an exception class", [] { throw 42; }},
  };
  // Each kind of throw runs twice: in the foreground with the limit at kBig, and on the build
  // thread with the limit at 0.
  for (const auto& [what, raise] : throws) {
    for (const bool background : {false, true}) {
      SCOPED_TRACE(std::string(what) + (background ? ", in the background" : ", at once"));
      ChartPeakState state = State();
      state.SetOn(true);
      state.SetForegroundLimit(background ? 0 : kBig);
      // Capturing `raise` by reference is only valid because WaitForBuild lets the background
      // build finish within this iteration, while `raise` still exists.
      state.SetBuilder([&](const std::filesystem::path&, const std::filesystem::path&,
                           const PeakProgress&) -> std::optional<PeakResult> {
        raise();
        return std::nullopt;
      });
      if (background) {
        ASSERT_EQ(state.Prepare(file), ChartPeakState::Prepared::Building);
        ASSERT_TRUE(WaitForBuild(state));
      } else {
        EXPECT_EQ(state.Prepare(file), ChartPeakState::Prepared::None);
      }
      EXPECT_TRUE(state.Failed());
      EXPECT_FALSE(state.Building());
      EXPECT_EQ(state.Summary(), nullptr);

      // An empty builder lets the next Prepare build the usual way, as its Ready result shows.
      state.SetBuilder({});
      state.SetForegroundLimit(kBig);
      // A good file clears Failed and yields a summary again, so one failure does not block later
      // files.
      EXPECT_EQ(state.Prepare(Write("b.dat", 1000)), ChartPeakState::Prepared::Ready);
      EXPECT_FALSE(state.Failed());
      EXPECT_NE(state.Summary(), nullptr);
    }
  }
}

}  // namespace
}  // namespace orv
