// A whole recording through the measurement window: open it, start, let ticks run, stop, save;
// then the data log file, its ".sav" copy and their text export are checked against what the
// simulated ECU sent. Once with the ECU in-process on a fake clock, where every sent word is
// known, and once with the ecu-sim program on a pseudo-terminal behind the real serial driver.

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "analysis/textexport.h"
#include "ecu/ecu_fixture.h"
#include "ecusim/parameters.h"
#include "link/recording_linklost.h"
#include "measure/datalogfile.h"
#include "measure/file_bytes.h"
#include "measure/sim_list.h"
#include "measure/tblockdataform.h"
#include "sim_process.h"
#include "step_until.h"
#include "ui/commportdriver_qt.h"

namespace orv {
namespace {

using test::FileBytes;

namespace fs = std::filesystem;
namespace addr = sim::addr;
using test::FromSim;

// The sample lines of a text export: time, then one value per channel.
std::vector<std::vector<double>> ExportedRows(const fs::path& text) {
  std::ifstream in(text);
  std::string line;
  std::vector<std::vector<double>> rows;
  for (int i = 0; std::getline(in, line); ++i) {
    if (i < 16) continue;  // the header lines
    std::istringstream fields(line);
    std::vector<double> row;
    double v = 0;
    while (fields >> v)
      row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

// Checks the saved file and its copy; returns the export's rows.
std::vector<std::vector<double>> CheckSaved(const fs::path& file, int samples, int channels) {
  const DataLogHeaderResult read = ReadDataLogHeader(file);
  EXPECT_TRUE(read);
  if (!read) return {};
  const RecordedHeader& h = *read.header;
  EXPECT_EQ(h.FormatVersion, 14);
  EXPECT_EQ(h.SampleCount, samples);
  EXPECT_EQ(h.ChannelCount, channels);
  EXPECT_EQ(h.IdentWords, (std::array<std::int32_t, 4>{520, 3, 1, 31407}));
  EXPECT_EQ(h.Vin, "XTC74051RN0123456");
  EXPECT_EQ(h.HoursWords[4], 677 * 16);
  EXPECT_GT(h.Duration, 0.0);

  fs::path backup = file;
  backup += ".sav";
  EXPECT_EQ(FileBytes(backup), FileBytes(file));
  const DataLogHeaderResult copy = ReadDataLogHeader(backup);
  EXPECT_TRUE(copy);
  if (copy) {
    EXPECT_EQ(copy.header->SampleCount, samples);
  }

  const TextExportResult exported = ExportDataLogText(file);
  EXPECT_TRUE(exported.ok) << exported.message.body;
  const auto rows = ExportedRows(exported.output);
  EXPECT_EQ(rows.size(), static_cast<std::size_t>(samples));
  for (const auto& row : rows)
    EXPECT_EQ(row.size(), static_cast<std::size_t>(channels) + 1);
  return rows;
}

class InProcessRecording : public test::EcuFixture {};

TEST_F(InProcessRecording, FileHoldsWhatTheEcuSent) {
  const std::vector<std::uint16_t> channels = {addr::kEngineSpeed, addr::kCoolantTemp,
                                               addr::kSpeedDeviation, addr::kOilPressure};
  test::WriteShippedList(program->folders, channels, 0x3C5A);
  program->settings.channelCount = static_cast<int>(channels.size());
  test::TempDir out;

  TBlockDataForm form(*program);
  form.show();
  clock.Advance(50);
  form.DataTimerTick();
  QTest::keyClick(&form, Qt::Key_G);

  // The physical values of the engine at every recorded tick.
  std::vector<std::vector<double>> physical;
  for (int i = 0; i < 40; ++i) {
    clock.Advance(50);
    form.DataTimerTick();
    const sim::EngineState engine = ecu.Engine();
    std::vector<double> values;
    for (std::uint16_t a : channels)
      values.push_back(sim::FindParameter(a)->value(engine));
    physical.push_back(values);
  }
  const fs::path file = out.path() / "run1.dat";
  dialogs.saveAnswers = {file};
  QTest::keyClick(&form, Qt::Key_S);
  ASSERT_TRUE(boxes.boxes.empty());

  const auto rows = CheckSaved(file, 40, static_cast<int>(channels.size()));
  ASSERT_EQ(rows.size(), physical.size());
  for (std::size_t j = 0; j < rows.size(); ++j) {
    if (j > 0) {
      EXPECT_GT(rows[j][0], rows[j - 1][0]);
    }
    for (std::size_t c = 0; c < channels.size(); ++c) {
      // The word carries the value in steps of 1 / 2^shift; the text export rounds to 0.01.
      const double step = std::ldexp(1.0, -sim::FindParameter(channels[c])->shift);
      EXPECT_NEAR(rows[j][c + 1], physical[j][c], step + 0.005)
          << "sample " << j << " channel " << c;
    }
  }
}

// The program's serial driver on the terminal of the ecu-sim program.
class SimulatorRecording : public test::ProgramFixture {
 protected:
  SimulatorRecording() : sim({}) {
    program->settings = DefaultSettings();
    program->folders = ResolveFolders(workDir.path(), appData.path().c_str(), nullptr, nullptr);
    EnsureUserFolders(program->folders);
    if (!sim.Started()) return;
    device = sim.FirstLine();
    auto port = std::make_unique<TCommPortDriver>([this](int) { return fs::path(device); });
    port->SetPortAdr(1);
    port->SetBaudRateValue(38400);
    // Generous: this test is about what arrives, not how fast, and may run on a busy machine.
    port->SetInputTimeout(50);
    port->PausePolling();
    connected = !device.empty() && port->Connect();
    program->port = std::move(port);
    program->exchange.SetPort(program->port.get());
  }
  ~SimulatorRecording() override {
    program->exchange.SetPort(nullptr);
    program->port.reset();
  }

  test::SimProcess sim;
  std::string device;
  bool connected = false;
};

TEST_F(SimulatorRecording, FileHoldsWhatTheSimulatorSent) {
  ASSERT_TRUE(connected);
  // The ECU's time counter as a channel says when each sample was taken; the engine is a pure
  // function of that time, so a model of the same engine predicts every other value.
  const std::vector<std::uint16_t> channels = {addr::kTimeCounter, addr::kIdleSpeedSetpoint,
                                               addr::kEngineSpeed};
  test::WriteShippedList(program->folders, channels, 0x3C5A);
  program->settings.channelCount = static_cast<int>(channels.size());
  test::TempDir out;

  TBlockDataForm form(*program);
  form.show();
  ASSERT_NE(form.Run(), nullptr);
  QTest::keyClick(&form, Qt::Key_G);
  // A tick that finds the ECU's time standing still takes no sample.
  ASSERT_TRUE(test::StepUntil([&] { return form.Run()->SampleCount() >= 20; },
                              [&] { form.DataTimerTick(); }));
  const fs::path file = out.path() / "sim.dat";
  dialogs.saveAnswers = {file};
  QTest::keyClick(&form, Qt::Key_S);
  ASSERT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].body;
  const int samples =
      static_cast<int>(ReadDataLogHeader(file).header.value_or(RecordedHeader{}).SampleCount);
  EXPECT_EQ(samples, 20);

  const auto rows = CheckSaved(file, samples, 3);
  FakeClock modelClock;
  sim::EcuModel model(modelClock);
  const std::uint64_t start = modelClock.TickMs();
  for (std::size_t j = 0; j < rows.size(); ++j) {
    // The counter in 5 ms units, shown as its raw word.
    const double counter = rows[j][1];
    modelClock.SetTick(start + static_cast<std::uint64_t>(counter) * 5);
    EXPECT_EQ(rows[j][2], 800.0) << "sample " << j;
    EXPECT_NEAR(rows[j][3], sim::FindParameter(addr::kEngineSpeed)->value(model.Engine()), 1.0)
        << "sample " << j;
    if (j > 0) {
      EXPECT_GT(counter, rows[j - 1][1]);
    }
  }
}

// The ECU's terminal closed in the middle of a recording (an adapter pulled out) and made again
// at the same path (plugged back in), with the program's serial driver on the user's link.
class PulledTerminal : public test::ProgramFixture {
 protected:
  PulledTerminal() {
    program->settings = DefaultSettings();
    program->folders = ResolveFolders(workDir.path(), appData.path().c_str(), nullptr, nullptr);
    EnsureUserFolders(program->folders);
    program->exchange.SetLinkLostView(&linkLost);
    link = program->folders.userDir / "ports" / "com1";
    fs::create_directories(link.parent_path());
    // As the program finds its ports, the user's link first; while it is gone, COM1 is a
    // built-in port where nothing answers.
    if (silent.Started()) silentDevice = silent.FirstLine();
    auto port = std::make_unique<TCommPortDriver>([this](int) {
      std::error_code ec;
      return fs::exists(fs::symlink_status(link, ec)) ? link : fs::path(silentDevice);
    });
    port->SetPortAdr(1);
    port->SetBaudRateValue(38400);
    port->SetInputTimeout(50);  // generous: a busy machine must not look like a lost line
    port->PausePolling();
    program->port = std::move(port);
    program->exchange.SetPort(program->port.get());
  }
  ~PulledTerminal() override {
    program->exchange.SetPort(nullptr);
    program->exchange.SetLinkLostView(nullptr);
    program->port.reset();
  }
  // An ecu-sim on a new terminal behind the link; whether it came up.
  bool PlugIn() {
    sim = std::make_unique<test::SimProcess>(std::vector<std::string>{"--link", link.string()});
    return sim->Started() && !sim->FirstLine().empty();
  }
  // A tick with the program's clock a sample interval on.
  void Tick(TBlockDataForm& form) {
    clock.Advance(50);
    form.DataTimerTick();
  }
  // Ticks, with the line's own time between them, until the recording holds `samples`.
  bool TickUntilRecorded(TBlockDataForm& form, std::uint32_t samples) {
    return test::StepUntil([&] { return form.Run()->SampleCount() >= samples; },
                           [&] { Tick(form); });
  }

  fs::path link;
  test::SimProcess silent{{"--drop"}};
  std::string silentDevice;
  std::unique_ptr<test::SimProcess> sim;
  test::RecordingLinkLost linkLost;
};

TEST_F(PulledTerminal, OneMessageEarlierSamplesKeptAndTheRecordingGoesOn) {
  ASSERT_FALSE(silentDevice.empty());
  ASSERT_TRUE(PlugIn());
  ASSERT_TRUE(program->port->Connect());
  test::WriteShippedList(program->folders, {addr::kTimeCounter, addr::kEngineSpeed}, 0x3C5A);
  program->settings.channelCount = 2;
  test::TempDir out;

  TBlockDataForm form(*program);
  form.show();
  ASSERT_NE(form.Run(), nullptr);
  QTest::keyClick(&form, Qt::Key_G);
  ASSERT_TRUE(TickUntilRecorded(form, 5));
  const std::uint32_t before = form.Run()->SampleCount();
  const std::vector<std::uint8_t> taken = FileBytes(program->folders.userDir / "temp.dat");

  ASSERT_EQ(sim->Terminate(), 0);
  // Two and a half seconds of the program's time: the port is tried again while the link is gone.
  for (int i = 0; i < 50; ++i)
    Tick(form);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(linkLost.shown,
            std::vector<std::string>{"Fails to transfer data to electronic block."});
  EXPECT_TRUE(form.Run()->Recording());
  EXPECT_EQ(form.Run()->SampleCount(), before);

  ASSERT_TRUE(PlugIn());
  EXPECT_TRUE(TickUntilRecorded(form, before + 5));
  EXPECT_EQ(linkLost.closed, 1);
  EXPECT_TRUE(boxes.boxes.empty());

  const fs::path file = out.path() / "pulled.dat";
  dialogs.saveAnswers = {file};
  QTest::keyClick(&form, Qt::Key_S);
  EXPECT_TRUE(boxes.boxes.empty());
  const DataLogHeaderResult read = ReadDataLogHeader(file);
  ASSERT_TRUE(read);
  EXPECT_GE(read.header->SampleCount, static_cast<std::int32_t>(before + 5));
  const std::vector<std::uint8_t> saved = FileBytes(file);
  ASSERT_GE(saved.size(), read.header->FirstSampleOffset + taken.size());
  EXPECT_TRUE(
      std::equal(taken.begin(), taken.end(),
                 saved.begin() + static_cast<std::ptrdiff_t>(read.header->FirstSampleOffset)));
}

}  // namespace
}  // namespace orv
