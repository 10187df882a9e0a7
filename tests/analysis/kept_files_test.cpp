// The files the user keeps, written the way the program writes them, get 0666 less the user's
// umask: a user who keeps their files private (umask 077) gets files nobody else can read.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "analysis/graphsetup.h"
#include "analysis/textexport.h"
#include "common/settings.h"
#include "file_mode.h"
#include "lists/graphset.h"
#include "measure/datalogfile.h"
#include "measure/ecusnapshot.h"
#include "recorders.h"
#include "temp_dir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Each writer runs under each umask in turn, so a file's mode must follow the umask in force when
// that write happens, not the one from the first pass.
TEST(KeptFiles, FollowTheUmask) {
  test::TempDir dir;
  RecordingMessageBoxes boxes;
  const fs::path recording = dir.path() / "run.dat";
  const auto writeRecording = [&](const fs::path& target) {
    DataLogInfoSource source;
    const std::vector<std::uint8_t> samples = {1, 0, 2, 0, 3, 0};
    return WriteDataLogFile(target, EcuSnapshot{}, source, samples, boxes);
  };
  struct Writer {
    const char* what;
    fs::path file;
    std::function<bool()> write;
  };
  // The text export reads the recording the data log entry writes, so the data log must stay ahead
  // of the text export in this list.
  const Writer writers[] = {
      {"settings store", dir.path() / "store.ini",
       [&] { return SaveStoreFile(dir.path() / "store.ini", DefaultSettings(), boxes); }},
      {"graph set", dir.path() / "set.grf",
       [&] {
         TSetClass set;
         return SaveGraphSetFile(dir.path() / "set.grf", set, boxes);
       }},
      {"data log", recording, [&] { return writeRecording(recording); }},
      {"text export", dir.path() / "run.txt",
       [&] { return ExportDataLogText(recording, dir.path() / "run.txt", '.').ok; }},
  };
  struct Mask {
    mode_t umask;
    int mode;
  };
  // 0666 less 077 gives 0600, and 0666 less 022 gives 0644: the two modes expected.
  for (const Mask m : {Mask{077, 0600}, Mask{022, 0644}}) {
    const test::ScopedUmask umask(m.umask);
    for (const Writer& w : writers) {
      SCOPED_TRACE(testing::Message() << w.what << " under umask 0" << std::oct << m.umask);
      // Removing the file first makes every write create it, and the umask applies only when a
      // file is created.
      fs::remove(w.file);
      ASSERT_TRUE(w.write());
      EXPECT_EQ(test::PermissionsOf(w.file), m.mode);
    }
  }
  // None of the eight writes may have raised a message box.
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
}  // namespace orv
