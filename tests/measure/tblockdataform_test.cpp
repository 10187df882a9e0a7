// The measurement window against the simulated ECU on a fake clock. The timer's handler is called
// directly; the clock moves one sample interval before each tick so that the ECU time moves.

#include "measure/tblockdataform.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "ecu/ecu_fixture.h"
#include "ecusim/parameters.h"
#include "link/recording_linklost.h"
#include "measure/datalogfile.h"
#include "measure/file_bytes.h"
#include "measure/recordingjournal.h"
#include "measure/sim_list.h"
#include "measure/tviewdatform.h"

namespace orv {
namespace {

using test::FileBytes;
using test::SampleWords;

namespace fs = std::filesystem;
namespace addr = sim::addr;
using test::Find;
using test::FromSim;

class BlockDataFormTest : public test::EcuFixture {
 protected:
  BlockDataFormTest() {
    program->exchange.SetLinkLostView(&linkLost);
    program->settings.channelCount = 2;
    WriteShippedList({addr::kEngineSpeed, addr::kCoolantTemp, addr::kTorqueLimitation});
  }
  ~BlockDataFormTest() override { program->exchange.SetLinkLostView(nullptr); }

  void WriteShippedList(const std::vector<std::uint16_t>& addresses) {
    test::WriteShippedList(program->folders, addresses, 0x5A17, addr::kTorqueLimitation);
  }

  // Shown as the main window shows it; FormShow runs.
  std::unique_ptr<TBlockDataForm> Open() {
    auto form = std::make_unique<TBlockDataForm>(*program);
    form->show();
    return form;
  }

  // Runs the event loop until a zero-time timer started now has fired: what the window put off
  // until right after a tick (the same kind of timer, started earlier) has then run too.
  static void RunWhatWasPutOff() {
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    ASSERT_TRUE(QTest::qWaitFor([&ran] { return ran; }, 10000));
  }

  // One tick a sample interval later. Returns the words the ECU sent when the tick recorded or
  // buffered a sample, i.e. when the run took it.
  void Tick(TBlockDataForm& form, std::uint64_t ms = 50) {
    clock.Advance(ms);
    form.DataTimerTick();
  }
  std::vector<std::uint16_t> SentWords(std::size_t n) const {
    std::vector<std::uint16_t> w;
    for (std::size_t i = 0; i < n; ++i)
      w.push_back(program->exchange.D16(2 + 2 * i));
    return w;
  }
  // Ticks `count` times while recording and collects the words of every recorded sample.
  void RecordTicks(TBlockDataForm& form, int count, std::vector<std::uint16_t>& words) {
    for (int i = 0; i < count; ++i) {
      const std::uint32_t before = form.Run()->SampleCount();
      Tick(form);
      if (form.Run()->SampleCount() == before + 1) {
        const auto w = SentWords(form.Run()->ChannelCount());
        words.insert(words.end(), w.begin(), w.end());
      }
    }
  }

  QString Text(QWidget* form, const char* name) { return Find<QLineEdit>(form, name)->text(); }
  QToolButton* Button(QWidget* form, const char* name) { return Find<QToolButton>(form, name); }
  fs::path TempFile() const { return program->folders.userDir / "temp.dat"; }

  test::RecordingLinkLost linkLost;
  test::TempDir out;
};

TEST_F(BlockDataFormTest, OpeningSetsTheChannelsUpAndStartsTheTimer) {
  program->settings.measureWindowLeft = 120;
  program->settings.measureWindowTop = 80;
  program->settings.liveViewGraphOn = true;
  auto form = Open();

  EXPECT_EQ(form->windowTitle(), "Measurement");
  EXPECT_EQ(form->pos(), QPoint(120, 80));
  // Should the program end with the window open, it comes back at the top.
  EXPECT_EQ(program->settings.measureWindowTop, 10);
  EXPECT_TRUE(form->DataTimer()->isActive());
  EXPECT_EQ(form->DataTimer()->timerType(), Qt::PreciseTimer);
  EXPECT_EQ(form->StatusText(1), "Block version: 520");

  const std::vector<std::vector<std::uint8_t>> expected = {
      {0x09, 0x80, 0x00, 0x00, 0x00},  // identification: which list to load
      {0x09, 0x85, 0x00, 0xB0, 0xF6},  // slot 0: the ECU time counter
      {0x09, 0x85, 0x01, 0x00, 0xF4},  // engine speed
      {0x09, 0x85, 0x02, 0x20, 0xF4},  // coolant temperature
  };
  std::vector<std::vector<std::uint8_t>> sent;
  for (const auto& r : sim->Requests())
    sent.emplace_back(r.begin(), r.begin() + 5);
  EXPECT_EQ(sent, expected);

  for (const char* name : {"DataStart", "DataStop", "DataBuf"})
    EXPECT_TRUE(Button(form.get(), name)->isEnabled()) << name;
  EXPECT_TRUE(Button(form.get(), "DataStop")->isChecked());
  EXPECT_FALSE(Button(form.get(), "DataStart")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>(form.get(), "CheckBox1")->isChecked());
  EXPECT_EQ(Find<QCheckBox>(form.get(), "CheckBox1")->text(), "Graphic view <V>");
  EXPECT_EQ(Button(form.get(), "DataStart")->text(), "Start");
  EXPECT_EQ(Find<QLabel>(form.get(), "Label1")->text(), "Operation time");
  EXPECT_EQ(Find<QPushButton>(form.get(), "CloseFormData")->text(), "&Close");
  ASSERT_NE(form->LiveView(), nullptr);
  EXPECT_TRUE(form->LiveView()->isVisible());
  // A tool window of the measurement window: above it, below the dialogs opened from it.
  EXPECT_EQ(form->LiveView()->windowType(), Qt::Tool);
  EXPECT_EQ(form->LiveView()->parentWidget(), form.get());
  EXPECT_FALSE(form->LiveView()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(Text(form.get(), "InputTimeEdit").isEmpty());
  EXPECT_TRUE(boxes.boxes.empty());
}

// Where the user left the live view it opens again, even over this window.
TEST_F(BlockDataFormTest, TheLiveViewOpensWhereTheUserLeftIt) {
  program->settings.liveViewLeft = 30;
  program->settings.liveViewTop = 90;
  auto form = Open();
  ASSERT_NE(form->LiveView(), nullptr);
  EXPECT_EQ(form->LiveView()->pos(), QPoint(30, 90));
}

TEST_F(BlockDataFormTest, TimerIntervalAndStatusFollowTheSampleRate) {
  struct Case {
    int rateIndex;
    int interval;
    const char* panel;
  };
  for (const Case& c :
       {Case{3, 45, "50 ms "}, Case{0, 10, "15 ms "}, Case{10, 9995, "10000 ms "}}) {
    program->settings.sampleRateIndex = c.rateIndex;
    auto form = Open();
    EXPECT_EQ(form->DataTimer()->interval(), c.interval) << c.rateIndex;
    EXPECT_EQ(form->StatusText(0), c.panel);
  }
}

TEST_F(BlockDataFormTest, NoCommunicationReportsOnTheFirstTickAndCloses) {
  struct Case {
    const char* what;
    bool ecuSilent;
    bool listPresent;
  };
  for (const Case& c : {Case{"silent ECU", true, true}, Case{"no list at all", false, false}}) {
    boxes.boxes.clear();
    program->settings.measureWindowLeft = 33;
    if (!c.listPresent) fs::remove(ShippedListPath(program->folders, 520));
    sim::Faults faults;
    faults.dropReplies = c.ecuSilent;
    ecu.SetFaults(faults);

    auto form = Open();
    EXPECT_EQ(form->DataTimer()->interval(), 1) << c.what;
    EXPECT_TRUE(form->DataTimer()->isActive());
    EXPECT_EQ(form->LiveView(), nullptr);
    const std::size_t before = boxes.boxes.size();
    form->DataTimerTick();
    ASSERT_EQ(boxes.boxes.size(), before + 1) << c.what;
    EXPECT_EQ(boxes.boxes.back().body,
              "There is no communication with ECU, check COM port number, cables or wires.");
    EXPECT_EQ(boxes.boxes.back().caption, "Data read error.");
    EXPECT_EQ(boxes.boxes.back().style, MsgStyle::Error);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->DataTimer()->isActive());
    EXPECT_TRUE(form->isEnabled());
    // A window that never opened does not store its position.
    EXPECT_EQ(program->settings.measureWindowLeft, 33);
    ecu.SetFaults({});
  }
}

TEST_F(BlockDataFormTest, StartStopWritesTheFileAndItsBackup) {
  auto form = Open();
  Tick(*form);
  Button(form.get(), "DataStart")->click();
  EXPECT_TRUE(form->Run()->Recording());
  EXPECT_FALSE(Button(form.get(), "DataBuf")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(form.get(), "SetGraphBtn")->isEnabled());

  std::vector<std::uint16_t> words;
  RecordTicks(*form, 5, words);
  ASSERT_EQ(words.size(), 10u);
  EXPECT_EQ(Text(form.get(), "BytesEdit"), "0.41");  // (5 x 2 x 2 + 391) bytes
  const QString passed = Text(form.get(), "InputTimeEdit");
  EXPECT_FALSE(passed.isEmpty());

  // No extension given: the dialog's default one is added.
  dialogs.saveAnswers = {out.path() / "run1"};
  Button(form.get(), "DataStop")->click();
  const fs::path file = out.path() / "run1.dat";

  ASSERT_EQ(dialogs.asked.size(), 1u);
  ASSERT_EQ(dialogs.asked[0].filters.size(), 1u);
  EXPECT_EQ(dialogs.asked[0].filters[0].description, "Data log file");
  EXPECT_EQ(dialogs.asked[0].filters[0].pattern, "*.dat");
  EXPECT_EQ(dialogs.asked[0].start, fs::path("halvo1.dat"));  // the last name is proposed
  EXPECT_EQ(program->settings.lastFileName, file.string());
  EXPECT_TRUE(boxes.boxes.empty());

  const DataLogHeaderResult read = ReadDataLogHeader(file);
  ASSERT_TRUE(read);
  EXPECT_EQ(read.header->SampleCount, 5);
  EXPECT_EQ(read.header->ChannelCount, 2);
  EXPECT_EQ(read.header->IdentWords[0], 520);
  EXPECT_EQ(read.header->Channels[1].Name, FromSim(addr::kCoolantTemp).Name);
  EXPECT_EQ(SampleWords(file, *read.header), words);
  EXPECT_EQ(FileBytes(out.path() / "run1.dat.sav"), FileBytes(file));
  EXPECT_FALSE(fs::exists(TempFile()));

  EXPECT_FALSE(form->Run()->Recording());
  EXPECT_EQ(form->Run()->SampleCount(), 0u);
  EXPECT_TRUE(Button(form.get(), "DataBuf")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>(form.get(), "SetGraphBtn")->isEnabled());
}

TEST_F(BlockDataFormTest, CancelledSaveDiscardsTheRecording) {
  program->settings.fileNaming = 1;
  clock.SetNow({2026, 12, 8, 21, 45, 0, 0});
  auto form = Open();
  Tick(*form);
  QTest::keyClick(form.get(), Qt::Key_G);
  std::vector<std::uint16_t> words;
  RecordTicks(*form, 3, words);
  boxes.answers = {true};
  QTest::keyClick(form.get(), Qt::Key_S);

  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(dialogs.asked[0].start, fs::path("08_Dec_21-45"));
  // Nothing goes without a word.
  ASSERT_EQ(boxes.questions.size(), 1u);
  EXPECT_EQ(boxes.questions[0].body, "Discard the recording of 3 samples?");
  EXPECT_EQ(boxes.questions[0].caption, "Measurement");
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_TRUE(fs::is_empty(out.path()));
  // Discarded: a later opening offers nothing to recover.
  EXPECT_FALSE(fs::exists(JournalPathFor(TempFile())));
  EXPECT_EQ(program->settings.lastFileName, "halvo1.dat");
  EXPECT_EQ(form->Run()->SampleCount(), 0u);
  EXPECT_EQ(form->Run()->Elapsed(), 0.0);
  // The samples stay on disk until the next Start.
  EXPECT_EQ(fs::file_size(TempFile()), 12u);
  EXPECT_TRUE(Button(form.get(), "DataBuf")->isEnabled());
  EXPECT_TRUE(Button(form.get(), "DataStop")->isChecked());
}

// Cancel in the save dialog asks first; No brings the dialog back, and the samples and the
// journal stay on disk meanwhile, whichever way the recording ended.
TEST_F(BlockDataFormTest, CancelAfterTheRecordingEndsAsksAndKeepsTheSamples) {
  enum class End { StopKey, TimeLimit, Closing };
  struct Case {
    const char* what;
    End end;
  };
  const Case cases[] = {
      {"Stop", End::StopKey}, {"time limit", End::TimeLimit}, {"closing", End::Closing}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.questions.clear();
    dialogs.asked.clear();
    program->settings.logLimitIndex = c.end == End::TimeLimit ? 1 : 0;
    const fs::path target = out.path() / (std::string(c.what) + ".dat");
    auto form = Open();
    Tick(*form);
    QTest::keyClick(form.get(), Qt::Key_G);
    std::vector<std::uint16_t> words;
    if (c.end == End::TimeLimit) {
      for (int ticks = 0; form->Run()->Recording() && ticks < 30; ++ticks) {
        const std::uint32_t before = form->Run()->SampleCount();
        Tick(*form, 5000);
        if (form->Run()->SampleCount() == before + 1) {
          const auto w = SentWords(form->Run()->ChannelCount());
          words.insert(words.end(), w.begin(), w.end());
        }
      }
    } else {
      RecordTicks(*form, 4, words);
    }
    const std::size_t samples = words.size() / 2;
    ASSERT_GT(samples, 0u);

    // Cancel, No, Cancel, No, then a name.
    dialogs.saveAnswers = {std::nullopt, std::nullopt, target};
    boxes.answers = {false, false};
    std::vector<std::uintmax_t> keptWhileAsked;
    std::vector<bool> journalWhileAsked;
    boxes.whileShown = [&] {
      keptWhileAsked.push_back(fs::file_size(TempFile()));
      journalWhileAsked.push_back(fs::exists(JournalPathFor(TempFile())));
    };
    switch (c.end) {
      case End::StopKey:
        QTest::keyClick(form.get(), Qt::Key_S);
        break;
      case End::TimeLimit:
        RunWhatWasPutOff();
        break;
      case End::Closing:
        form->reject();
        break;
    }
    boxes.whileShown = nullptr;

    EXPECT_EQ(dialogs.asked.size(), 3u);
    ASSERT_EQ(boxes.questions.size(), 2u);
    EXPECT_EQ(boxes.questions[0].body,
              "Discard the recording of " + std::to_string(samples) + " samples?");
    EXPECT_EQ(keptWhileAsked, std::vector<std::uintmax_t>(2, samples * 4));
    EXPECT_EQ(journalWhileAsked, std::vector<bool>(2, true));
    const DataLogHeaderResult read = ReadDataLogHeader(target);
    ASSERT_TRUE(read);
    EXPECT_EQ(SampleWords(target, *read.header), words);
    EXPECT_FALSE(fs::exists(TempFile()));
    EXPECT_FALSE(fs::exists(JournalPathFor(TempFile())));
    form->reject();
  }
}

TEST_F(BlockDataFormTest, TimeLimitEndsTheRecordingWithTheSaveDialog) {
  program->settings.logLimitIndex = 1;  // one minute
  auto form = Open();
  Tick(*form);
  Button(form.get(), "DataStart")->click();
  dialogs.saveAnswers = {out.path() / "limit.dat"};
  int ticks = 0;
  while (form->Run()->Recording() && ticks < 30) {
    Tick(*form, 5000);
    ++ticks;
  }
  // The dialog does not run inside the tick (the timer would stand still while it is open),
  // but right after it, with the ticks going on during the save.
  EXPECT_TRUE(dialogs.asked.empty());
  int ticksDuringSave = 0;
  dialogs.whileAsked = [&] {
    for (int i = 0; i < 3; ++i, ++ticksDuringSave)
      Tick(*form);
  };
  RunWhatWasPutOff();
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(ticksDuringSave, 3);
  // The tick past the minute ends it; its sample is not in the file.
  const DataLogHeaderResult read = ReadDataLogHeader(out.path() / "limit.dat");
  ASSERT_TRUE(read);
  EXPECT_EQ(read.header->SampleCount, ticks - 1);
  EXPECT_GE(ticks, 12);
  // The step of the tick that ended it counts: elapsed went past the minute.
  EXPECT_GT(read.header->Duration, 60.0);
  EXPECT_LT(read.header->Duration, 66.0);
  EXPECT_TRUE(fs::exists(out.path() / "limit.dat.sav"));
  EXPECT_FALSE(form->Run()->Recording());
  EXPECT_FALSE(Button(form.get(), "DataStart")->isChecked());
  EXPECT_TRUE(Button(form.get(), "DataStop")->isChecked());
  EXPECT_TRUE(Button(form.get(), "DataBuf")->isEnabled());
  // Afterwards the run is live again.
  Tick(*form);
  EXPECT_EQ(dialogs.asked.size(), 1u);
}

TEST_F(BlockDataFormTest, BufferSaveWritesTheLatest499Samples) {
  auto form = Open();
  std::vector<std::vector<std::uint16_t>> sent;
  for (int i = 0; i < 600; ++i) {
    Tick(*form);
    sent.push_back(SentWords(2));
  }
  ASSERT_EQ(form->Run()->BufferPosition(), 998u);
  const double seconds = form->Run()->BufferSeconds();

  dialogs.saveAnswers = {out.path() / "buf.dat"};
  QTest::keyClick(form.get(), Qt::Key_B);
  const fs::path file = out.path() / "buf.dat";
  const DataLogHeaderResult read = ReadDataLogHeader(file);
  ASSERT_TRUE(read);
  EXPECT_EQ(read.header->SampleCount, 499);
  EXPECT_NEAR(read.header->Duration, seconds, 0.001);
  std::vector<std::uint16_t> expected;
  for (std::size_t i = sent.size() - 499; i < sent.size(); ++i)
    expected.insert(expected.end(), sent[i].begin(), sent[i].end());
  EXPECT_EQ(SampleWords(file, *read.header), expected);
  EXPECT_FALSE(fs::exists(out.path() / "buf.dat.sav"));
  EXPECT_EQ(Text(form.get(), "BytesEdit"), "2.39");  // (998 x 2 + 391) bytes
  EXPECT_FALSE(form->Run()->BufferFrozen());
}

TEST_F(BlockDataFormTest, BufferIsFrozenWhileItsDialogIsOpen) {
  auto form = Open();
  for (int i = 0; i < 3; ++i)
    Tick(*form);
  ASSERT_EQ(form->Run()->BufferedSamples(), 3u);
  // A save that fails: its box is shown while the buffer still is frozen; a tick meanwhile
  // keeps its sample out.
  dialogs.saveAnswers = {out.path() / "missing" / "buf.dat"};
  boxes.whileShown = [&] {
    EXPECT_TRUE(form->Run()->BufferFrozen());
    Tick(*form);
  };
  form->SaveBuf();
  boxes.whileShown = nullptr;
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].body,
            "Failed to create file: `" + (out.path() / "missing" / "buf.dat").string() + "`");
  EXPECT_EQ(form->Run()->BufferedSamples(), 3u);
  Tick(*form);
  EXPECT_EQ(form->Run()->BufferedSamples(), 4u);
}

TEST_F(BlockDataFormTest, KeysOfTheWindow) {
  auto form = Open();
  Tick(*form);
  auto* check = Find<QCheckBox>(form.get(), "CheckBox1");
  // The window sees the keys before the control that has the focus.
  QWidget* focus = Find<QPushButton>(form.get(), "CloseFormData");

  QTest::keyClick(focus, Qt::Key_V);
  EXPECT_TRUE(check->isChecked());
  EXPECT_TRUE(program->settings.liveViewGraphOn);
  QTest::keyClick(form.get(), Qt::Key_V);
  EXPECT_FALSE(program->settings.liveViewGraphOn);

  QTest::keyClick(focus, Qt::Key_G);
  EXPECT_TRUE(form->Run()->Recording());
  EXPECT_TRUE(Button(form.get(), "DataStart")->isChecked());
  // B does nothing while recording.
  QTest::keyClick(form.get(), Qt::Key_B);
  EXPECT_TRUE(dialogs.asked.empty());
  EXPECT_FALSE(Button(form.get(), "DataBuf")->isEnabled());
  Tick(*form);

  QTest::keyClick(form.get(), Qt::Key_S);
  EXPECT_FALSE(form->Run()->Recording());
  EXPECT_EQ(dialogs.asked.size(), 1u);
  EXPECT_TRUE(Button(form.get(), "DataStop")->isChecked());

  QTest::keyClick(form.get(), Qt::Key_B);
  EXPECT_EQ(dialogs.asked.size(), 2u);

  QTest::keyClick(focus, Qt::Key_Escape);
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->DataTimer()->isActive());
}

TEST_F(BlockDataFormTest, ClosingWhileRecordingSavesFirst) {
  auto form = Open();
  form->move(70, 60);
  Tick(*form);
  QTest::keyClick(form.get(), Qt::Key_G);
  std::vector<std::uint16_t> words;
  RecordTicks(*form, 3, words);
  dialogs.saveAnswers = {out.path() / "closed.dat"};
  Find<QPushButton>(form.get(), "CloseFormData")->click();

  EXPECT_FALSE(form->isVisible());
  ASSERT_EQ(dialogs.asked.size(), 1u);
  const DataLogHeaderResult read = ReadDataLogHeader(out.path() / "closed.dat");
  ASSERT_TRUE(read);
  EXPECT_EQ(read.header->SampleCount, 3);
  EXPECT_EQ(SampleWords(out.path() / "closed.dat", *read.header), words);
  EXPECT_TRUE(fs::exists(out.path() / "closed.dat.sav"));
  EXPECT_EQ(program->settings.measureWindowLeft, 70);
  EXPECT_EQ(program->settings.measureWindowTop, 60);
  EXPECT_EQ(form->LiveView(), nullptr);
  EXPECT_EQ(form->Run(), nullptr);
}

TEST_F(BlockDataFormTest, ClosingTheLiveViewClosesTheWindow) {
  auto form = Open();
  ASSERT_NE(form->LiveView(), nullptr);
  form->LiveView()->close();
  QCoreApplication::processEvents();
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->DataTimer()->isActive());
}

TEST_F(BlockDataFormTest, WriteFailuresAreReported) {
  struct Case {
    const char* what;
    const char* answer;  // below the output folder
    const char* failed;  // the file named in the message
    bool dataWritten;
  };
  const Case cases[] = {
      {"missing folder", "missing/run.dat", "missing/run.dat", false},
      {"backup blocked", "run.dat", "run.dat.sav", true},
  };
  for (const Case& c : cases) {
    boxes.boxes.clear();
    dialogs.asked.clear();
    // A folder where the backup should go.
    fs::create_directories(out.path() / "run.dat.sav" / "x");
    auto form = Open();
    Tick(*form);
    QTest::keyClick(form.get(), Qt::Key_G);
    std::vector<std::uint16_t> words;
    RecordTicks(*form, 2, words);
    dialogs.saveAnswers = {out.path() / c.answer, std::nullopt};
    QTest::keyClick(form.get(), Qt::Key_S);

    ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes.boxes[0].body,
              "Failed to create file: `" + (out.path() / c.failed).string() + "`");
    EXPECT_EQ(boxes.boxes[0].caption, "Data record error.");
    EXPECT_EQ(boxes.boxes[0].style, MsgStyle::Error);
    EXPECT_EQ(fs::exists(out.path() / c.answer), c.dataWritten) << c.what;
    // A data file that could not be written: the dialog comes again and the samples stay.
    EXPECT_EQ(dialogs.asked.size(), c.dataWritten ? 1u : 2u) << c.what;
    EXPECT_EQ(fs::exists(TempFile()), !c.dataWritten) << c.what;
    EXPECT_FALSE(fs::is_regular_file(out.path() / "run.dat.sav"));
    form->reject();
  }
}

TEST_F(BlockDataFormTest, TemporaryFileFailuresAreReported) {
  struct Case {
    const char* what;
    bool directory;    // temp.dat is a folder: Start cannot create it
    int dialogsAsked;  // a recording that broke off offers what it has
  };
  const Case cases[] = {{"cannot create", true, 0}, {"disk full", false, 1}};
  for (const Case& c : cases) {
    boxes.boxes.clear();
    dialogs.asked.clear();
    fs::remove_all(TempFile());
    if (c.directory) {
      fs::create_directories(TempFile());
    } else {
      fs::create_symlink("/dev/full", TempFile());
    }
    auto form = Open();
    Tick(*form);
    QTest::keyClick(form.get(), Qt::Key_G);
    Tick(*form);
    RunWhatWasPutOff();  // a recording the tick broke off is reported and saved right after it

    ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes.boxes[0].body, "Failed to create file: `" + TempFile().string() + "`");
    EXPECT_EQ(boxes.boxes[0].caption, "Data record error.");
    EXPECT_EQ(static_cast<int>(dialogs.asked.size()), c.dialogsAsked) << c.what;
    EXPECT_FALSE(form->Run()->Recording());
    EXPECT_TRUE(Button(form.get(), "DataStop")->isChecked()) << c.what;
    EXPECT_TRUE(Button(form.get(), "DataBuf")->isEnabled()) << c.what;
    EXPECT_TRUE(Find<QPushButton>(form.get(), "SetGraphBtn")->isEnabled()) << c.what;
  }
}

TEST_F(BlockDataFormTest, CloseAskedDuringASaveWaitsForItsEnd) {
  auto form = Open();
  Tick(*form);
  QTest::keyClick(form.get(), Qt::Key_G);
  std::vector<std::uint16_t> words;
  RecordTicks(*form, 2, words);
  // The live view is closed by the user while the save still runs (here: its failure box).
  boxes.whileShown = [&] {
    form->reject();
    EXPECT_NE(form->Run(), nullptr);
  };
  dialogs.saveAnswers = {out.path() / "missing" / "run.dat", out.path() / "run.dat"};
  QTest::keyClick(form.get(), Qt::Key_S);
  boxes.whileShown = nullptr;

  EXPECT_EQ(boxes.boxes.size(), 1u);
  EXPECT_TRUE(fs::exists(out.path() / "run.dat.sav"));
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->Run(), nullptr);
}

TEST_F(BlockDataFormTest, RecordingGoesOnWhenTheLinkComesBack) {
  auto form = Open();
  Tick(*form);
  QTest::keyClick(form.get(), Qt::Key_G);
  std::vector<std::uint16_t> words;
  RecordTicks(*form, 3, words);

  sim::Faults silent;
  silent.dropReplies = true;
  ecu.SetFaults(silent);
  RecordTicks(*form, 2, words);
  EXPECT_EQ(linkLost.shown.size(), 1u);
  EXPECT_TRUE(program->exchange.LinkLostShown);
  EXPECT_EQ(form->Run()->SampleCount(), 3u);

  ecu.SetFaults({});
  sim->ClearRequests();
  // The first answer closes the link-lost window; its sample is not used, as the ECU may have
  // forgotten its slots. The next tick sets them up again and records.
  RecordTicks(*form, 1, words);
  EXPECT_EQ(linkLost.closed, 1);
  EXPECT_EQ(form->Run()->SampleCount(), 3u);
  RecordTicks(*form, 3, words);
  EXPECT_EQ(form->Run()->SampleCount(), 6u);
  const auto& requests = sim->Requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(std::vector<std::uint8_t>(requests[1].begin(), requests[1].begin() + 5),
            (std::vector<std::uint8_t>{0x09, 0x85, 0x00, 0xB0, 0xF6}));
  EXPECT_FALSE(Button(form.get(), "DataBuf")->isEnabled());
  EXPECT_TRUE(Button(form.get(), "DataStart")->isEnabled());

  dialogs.saveAnswers = {out.path() / "lost.dat"};
  QTest::keyClick(form.get(), Qt::Key_S);
  const DataLogHeaderResult read = ReadDataLogHeader(out.path() / "lost.dat");
  ASSERT_TRUE(read);
  EXPECT_EQ(read.header->SampleCount, 6);
  EXPECT_EQ(SampleWords(out.path() / "lost.dat", *read.header), words);
}

// The file's ECU fields are what the ECU told while it answered: at Start, replaced by what it
// answers at Stop. Only what it never told is written as unknown.
TEST_F(BlockDataFormTest, TheFileKeepsWhatTheEcuToldWhileItAnswered) {
  const std::string vinAtStart = ecu.Config().vin;
  const std::string vinLater = "XTC74051RN0999999";
  struct Case {
    const char* what;
    bool silentAtStart;
    bool silentAtStop;
    std::int32_t blockVersion;
    std::string vin;
    std::uint8_t engineMode;
  };
  const Case cases[] = {
      {"answers throughout", false, false, 520, vinLater, 0},
      {"silent before Stop", false, true, 520, vinAtStart, 0},
      {"silent from before Start", true, true, 0, "", kEngineModeUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ecu.Config().vin = vinAtStart;
    const fs::path target = out.path() / (std::string(c.what) + ".dat");
    auto form = Open();
    Tick(*form);
    sim::Faults silent;
    silent.dropReplies = true;
    if (c.silentAtStart) {
      ecu.SetFaults(silent);
      Tick(*form);
      ASSERT_TRUE(program->exchange.LinkLostShown);
    }
    QTest::keyClick(form.get(), Qt::Key_G);
    ASSERT_TRUE(form->Run()->Recording());
    std::vector<std::uint16_t> words;
    RecordTicks(*form, 3, words);
    ecu.Config().vin = vinLater;
    if (c.silentAtStop) {
      ecu.SetFaults(silent);
      RecordTicks(*form, 2, words);
    }
    dialogs.saveAnswers = {target};
    QTest::keyClick(form.get(), Qt::Key_S);
    ecu.SetFaults({});

    const DataLogHeaderResult read = ReadDataLogHeader(target);
    ASSERT_TRUE(read);
    const RecordedHeader& h = *read.header;
    EXPECT_EQ(h.SampleCount, static_cast<std::int32_t>(words.size() / 2));
    EXPECT_EQ(h.IdentWords[0], c.blockVersion);
    EXPECT_EQ(h.Vin, c.vin);
    EXPECT_EQ(h.EngineMode, c.engineMode);
    if (c.blockVersion != 0) {
      EXPECT_EQ(h.IdentWords[1], 3);
      EXPECT_EQ(h.IdentWords[3], 31407);
      EXPECT_GE(h.HoursWords[0], 4660);
      EXPECT_NE(h.HoursWords[4], 0);
      EXPECT_FALSE(h.ErrorCodes.empty());
      EXPECT_NE(h.LoadProfile, decltype(h.LoadProfile){});
    } else {
      EXPECT_EQ(h.IdentWords, (std::array<std::int32_t, 4>{}));
      EXPECT_EQ(h.HoursWords, (std::array<std::uint16_t, 5>{}));
      EXPECT_TRUE(h.ErrorCodes.empty());
      EXPECT_EQ(h.LoadProfile, decltype(h.LoadProfile){});
    }
    form->reject();
  }
}

TEST_F(BlockDataFormTest, FailedChannelSetupDisablesTheControls) {
  // The ECU answers the identification, then falls silent.
  sim::Faults faults;
  faults.vanishAfter = 1;
  ecu.SetFaults(faults);
  auto form = Open();
  for (const char* name : {"DataStart", "DataStop", "DataBuf"})
    EXPECT_FALSE(Button(form.get(), name)->isEnabled()) << name;
  EXPECT_FALSE(Find<QCheckBox>(form.get(), "CheckBox1")->isEnabled());
  QTest::keyClick(form.get(), Qt::Key_G);
  EXPECT_FALSE(form->Run()->Recording());
  EXPECT_EQ(linkLost.shown.size(), 1u);
  // Closing takes the link-lost window with it.
  form->reject();
  EXPECT_EQ(linkLost.closed, 1);
  EXPECT_FALSE(program->exchange.LinkLostShown);
}

// The adapter pulled out in the middle of a recording and plugged back in: one link-lost window,
// no box, every sample before the loss kept, and the recording goes on in the same file.
TEST_F(BlockDataFormTest, AVanishedLineKeepsTheRecordingGoing) {
  auto form = Open();
  QTest::keyClick(form.get(), Qt::Key_G);
  ASSERT_TRUE(form->Run()->Recording());
  std::vector<std::uint16_t> words;
  RecordTicks(*form, 5, words);
  ASSERT_EQ(words.size(), 10u);

  sim->SetExistingPorts({});
  sim->Disconnect();  // as the driver does when its device hangs up
  const std::size_t requests = sim->Requests().size();
  RecordTicks(*form, 60, words);  // three seconds
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(linkLost.shown,
            std::vector<std::string>{"Fails to transfer data to electronic block."});
  EXPECT_TRUE(form->Run()->Recording());
  EXPECT_EQ(form->Run()->SampleCount(), 5u);
  EXPECT_EQ(sim->Requests().size(), requests);
  // Every tick was let go at once: the port was tried again about once a second only.
  EXPECT_LE(sim->ConnectAttempts().size(), 5u);

  sim->SetExistingPorts({1});
  RecordTicks(*form, 30, words);
  EXPECT_EQ(linkLost.closed, 1);
  EXPECT_FALSE(program->exchange.LinkLostShown);
  EXPECT_GT(form->Run()->SampleCount(), 20u);
  // The ECU's slots are set up again before samples are taken once more.
  std::size_t slotSetups = 0;
  for (std::size_t i = requests; i < sim->Requests().size(); ++i)
    slotSetups += sim->Requests()[i][1] == 0x85 ? 1 : 0;
  EXPECT_EQ(slotSetups, 3u);

  dialogs.saveAnswers = {out.path() / "pulled.dat"};
  QTest::keyClick(form.get(), Qt::Key_S);
  EXPECT_TRUE(boxes.boxes.empty());
  const DataLogHeaderResult read = ReadDataLogHeader(out.path() / "pulled.dat");
  ASSERT_TRUE(read);
  EXPECT_EQ(SampleWords(out.path() / "pulled.dat", *read.header), words);
}

TEST_F(BlockDataFormTest, GraphSetupThatChangesTheChannelsSetsThemUpAgain) {
  auto form = Open();
  int opened = 0;
  form->openGraphSetup = [&] {
    ++opened;
    // As "Set to default" does: other channel records.
    program->paramList.channels[1] = FromSim(addr::kTorqueLimitation);
  };
  sim->ClearRequests();
  Find<QPushButton>(form.get(), "SetGraphBtn")->click();
  EXPECT_EQ(opened, 1);
  ASSERT_EQ(form->Run()->ChannelCount(), 2u);
  EXPECT_EQ(form->Run()->Channels()[1].Address, addr::kTorqueLimitation);
  EXPECT_TRUE(form->Run()->Limitation().present);
  EXPECT_EQ(form->Run()->Limitation().index, 1);
  ASSERT_EQ(sim->Requests().size(), 3u);
  EXPECT_EQ(sim->Requests()[2][2], 0x02);
  EXPECT_EQ(sim->Requests()[2][3], 0x62);

  // Unchanged channels: nothing is sent.
  sim->ClearRequests();
  form->openGraphSetup = nullptr;
  form->SetGraphBtnClick();
  EXPECT_TRUE(sim->Requests().empty());
}

TEST_F(BlockDataFormTest, StatusBarTellsHowWellTheMeasurementKeepsUp) {
  auto form = Open();
  auto* panel = Find<QLabel>(form.get(), "StatusPanel2");
  EXPECT_FALSE(panel->toolTip().isEmpty());
  for (int i = 0; i < 41; ++i)
    Tick(*form);
  EXPECT_EQ(form->StatusText(2), "20.0/s, 0 retried, 0 lost");

  // A sample the ECU never answers: nineteen more attempts, and the sample is lost.
  sim::Faults faults;
  faults.dropReplies = true;
  ecu.SetFaults(faults);
  Tick(*form);
  ecu.SetFaults({});
  EXPECT_TRUE(form->StatusText(2).endsWith("19 retried, 1 lost"))
      << form->StatusText(2).toStdString();
}

TEST_F(BlockDataFormTest, StatusBarCountsEveryTenthReplyLost) {
  auto form = Open();
  // Every tenth request from now on gets no reply: each costs one more attempt, no sample is
  // lost. Ninety samples take 99 requests, nine of them unanswered.
  sim::Faults faults;
  faults.dropEvery = 10;
  ecu.SetFaults(faults);
  for (int i = 0; i < 90; ++i)
    Tick(*form);
  EXPECT_TRUE(form->StatusText(2).endsWith(", 9 retried, 0 lost"))
      << form->StatusText(2).toStdString();
}

}  // namespace
}  // namespace orv
