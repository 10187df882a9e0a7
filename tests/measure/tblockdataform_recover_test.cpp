// A recording the program did not end is offered for saving when the measurement window opens.

#include <gtest/gtest.h>

#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "ecu/ecu_fixture.h"
#include "ecusim/parameters.h"
#include "link/exchange.h"
#include "measure/datalogfile.h"
#include "measure/file_bytes.h"
#include "measure/measurerun.h"
#include "measure/recordingjournal.h"
#include "measure/sim_list.h"
#include "measure/tblockdataform.h"

namespace orv {
namespace {

using test::FileBytes;
using test::SampleWords;

namespace fs = std::filesystem;
namespace addr = sim::addr;
using test::FromSim;

class RecoverTest : public test::EcuFixture {
 protected:
  RecoverTest() {
    program->settings.channelCount = 2;
    test::WriteShippedList(program->folders, {addr::kEngineSpeed, addr::kCoolantTemp}, 0x5A17,
                           addr::kTorqueLimitation);
  }

  fs::path TempFile() const { return program->folders.userDir / "temp.dat"; }

  // Records `ticks` samples of the engine speed and the coolant temperature the way the
  // measurement does, and never ends the recording, as a program that crashed. Returns the
  // words recorded.
  std::vector<std::uint16_t> LeaveInterruptedRecording(int ticks) {
    MeasureRun run(program->exchange, {FromSim(addr::kEngineSpeed), FromSim(addr::kCoolantTemp)}, 0,
                   TempFile());
    EXPECT_TRUE(run.SetupChannels());
    RecordingJournal about;
    about.blockVersion = 520;
    about.listKey = 0x5A17;
    about.sampleIntervalMs = 50;
    about.start = {2026, 12, 8, 21, 45, 0, 0};
    EXPECT_TRUE(run.StartRecording(about));
    std::vector<std::uint16_t> words;
    for (int i = 0; i < ticks; ++i) {
      clock.Advance(50);
      if (run.OnTick(kUnitsMetric, 0) == MeasureRun::Tick::Recorded)
        words.insert(words.end(), run.Words().begin(), run.Words().end());
    }
    return words;
  }

  std::unique_ptr<TBlockDataForm> Open() {
    auto form = std::make_unique<TBlockDataForm>(*program);
    form->show();
    return form;
  }

  test::TempDir out;
};

TEST_F(RecoverTest, OfferedOnOpeningAndSavedWithItsOwnChannelsAndDate) {
  // The window now measures three other channels; the recording keeps its own two.
  program->settings.channelCount = 1;
  const std::vector<std::uint16_t> words = LeaveInterruptedRecording(6);
  ASSERT_EQ(words.size(), 12u);
  program->settings.fileNaming = 1;

  dialogs.saveAnswers = {out.path() / "lost"};
  auto form = Open();

  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].body,
            "A recording started 08.12.2026 21:45 was not ended: 6 samples, about 0 s. Choose a "
            "name to save it; Cancel keeps it until the next Start.");
  EXPECT_EQ(boxes.boxes[0].caption, "Measurement");
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(dialogs.asked[0].title, "Save the interrupted recording");
  EXPECT_EQ(dialogs.asked[0].start, fs::path("08_Dec_21-45"));  // named after its start

  const fs::path file = out.path() / "lost.dat";
  const DataLogHeaderResult read = ReadDataLogHeader(file);
  ASSERT_TRUE(read);
  EXPECT_EQ(read.header->SampleCount, 6);
  EXPECT_EQ(read.header->ChannelCount, 2);
  EXPECT_EQ(read.header->IdentWords[0], 520);
  EXPECT_EQ(read.header->Channels[1].Name, FromSim(addr::kCoolantTemp).Name);
  EXPECT_EQ(read.header->RecordDay, 8);
  EXPECT_EQ(read.header->RecordMonth, 12);
  EXPECT_EQ(SampleWords(file, *read.header), words);
  EXPECT_EQ(FileBytes(out.path() / "lost.dat.sav"), FileBytes(file));
  EXPECT_FALSE(fs::exists(TempFile()));
  EXPECT_FALSE(fs::exists(JournalPathFor(TempFile())));

  // Then the window measures as usual.
  EXPECT_TRUE(form->DataTimer()->isActive());
  EXPECT_EQ(form->Run()->ChannelCount(), 1u);
}

TEST_F(RecoverTest, DecliningKeepsItUntilTheNextStart) {
  LeaveInterruptedRecording(4);
  const std::vector<std::uint8_t> samples = FileBytes(TempFile());
  {
    dialogs.saveAnswers = {std::nullopt};
    auto form = Open();
    EXPECT_EQ(dialogs.asked.size(), 1u);
    form->done(0);
  }
  EXPECT_EQ(FileBytes(TempFile()), samples);
  EXPECT_TRUE(fs::exists(JournalPathFor(TempFile())));

  // Offered again next time; a new recording then replaces it, and once that one is saved
  // nothing is offered any more.
  dialogs.asked.clear();
  dialogs.saveAnswers = {std::nullopt};
  auto form = Open();
  EXPECT_EQ(dialogs.asked.size(), 1u);
  clock.Advance(50);
  form->DataTimerTick();
  form->DataStartClick();
  EXPECT_TRUE(fs::is_empty(TempFile()));
  for (int i = 0; i < 3; ++i) {
    clock.Advance(50);
    form->DataTimerTick();
  }
  dialogs.saveAnswers = {out.path() / "next.dat"};
  form->DataStopClick();
  EXPECT_TRUE(fs::exists(out.path() / "next.dat"));
  EXPECT_FALSE(fs::exists(JournalPathFor(TempFile())));
  form->done(0);

  dialogs.asked.clear();
  boxes.boxes.clear();
  auto again = Open();
  EXPECT_TRUE(dialogs.asked.empty());
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(RecoverTest, SavedEvenWhenTheEcuDoesNotAnswer) {
  const std::vector<std::uint16_t> words = LeaveInterruptedRecording(3);
  sim::Faults faults;
  faults.dropReplies = true;
  ecu.SetFaults(faults);

  dialogs.saveAnswers = {out.path() / "offline.dat"};
  auto form = Open();
  const fs::path file = out.path() / "offline.dat";
  const DataLogHeaderResult read = ReadDataLogHeader(file);
  ASSERT_TRUE(read);
  EXPECT_EQ(read.header->IdentWords[0], 520);  // the journal's block version
  EXPECT_EQ(read.header->IdentWords[1], 0);    // nothing asked of a silent ECU
  EXPECT_EQ(SampleWords(file, *read.header), words);
  ecu.SetFaults({});
}

}  // namespace
}  // namespace orv
