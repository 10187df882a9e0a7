#pragma once
// The measurement run without its window: programming the ECU's sampling slots, polling one
// sample per timer tick, the ECU time stamp with its wrap and stall rules, the shown values,
// the rolling live buffer of the latest samples and the recording into a temporary file.
//
// The window owns one MeasureRun, calls Tick() from its timer and reacts to the result (draw,
// update the "Passed" and "File size" fields, run the save dialog when the time limit ends a
// recording). Everything runs on the user-interface thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/fd.h"
#include "common/settings.h"
#include "lists/paramlist.h"
#include "measure/recordingjournal.h"

namespace orv {

class Exchange;

// Slot 0 always samples the ECU's own time counter.
inline constexpr std::uint16_t kEcuTimeIdentifier = 0xF6B0;
// The ECU time counter runs in 5 ms units and wraps after this many seconds.
inline constexpr double kEcuTimeWrapSeconds = 225.085;
// One live buffer per channel slot, two bytes per sample. Once full it keeps the latest 499
// samples in bytes 0..997 and the write position stays at 998.
inline constexpr std::size_t kLiveBufferBytes = 1000;
inline constexpr std::size_t kLiveBufferLastPos = kLiveBufferBytes - 2;
// The fixed part of a data log file, used for the size estimate shown while recording.
inline constexpr std::size_t kDataFileHeaderEstimate = 391;
// The timer leaves this much of every sample interval to the exchange itself.
inline constexpr int kTimerReserveMs = 5;

// The abbreviated month names, January first, as the user's locale writes them (Windows-1252).
using MonthNames = std::array<std::string, 12>;
// The English ones, for a program without a locale to ask.
const MonthNames& EnglishMonthNames();

// The proposed name of a new data log file: "dd_mmm_hh-mm" with the locale's month name, e.g.
// "08_Dec_21-45", or "08_Dez_21-45" under a German locale. Characters a file name cannot hold
// are left out of the month name ("déc." gives "déc"); a name with nothing left is written as
// its number.
std::string CreateFileName(const LocalDateTime& t, const MonthNames& months = EnglishMonthNames());
// The proposal by the `fileNaming` setting: 0 the last name, 1 date and time, else empty.
std::string ProposeFileName(const Settings& s, const LocalDateTime& now,
                            const MonthNames& months = EnglishMonthNames());
// The measurement timer's interval: the sample interval minus the exchange reserve.
int MeasureTimerIntervalMs(const Settings& s);

// Seconds from one ECU time stamp to the next. A stamp that is not later than the previous one
// means the counter wrapped in between.
double EcuTimeStep(double previous, double current);

// Where the torque-limitation status parameter sits among the chosen channels.
struct LimitationMark {
  bool present = false;
  int index = -1;  // channel index, valid when present
};

// Programs slot 0 with the ECU time counter and slots 1..N with the low 16 bits of the channels'
// addresses (N = channels.size(), at most 15). Stops at the first failed exchange and returns
// false; `ResendChannels` keeps its value then. After the last slot clears `ResendChannels`.
// `mark` is cleared first and names the last channel whose address equals `limitAddress`.
bool SetChannels(Exchange& exchange, std::span<const TDataClass> channels,
                 std::int32_t limitAddress, LimitationMark& mark);

class MeasureRun {
 public:
  enum class Tick {
    Holding,         // the transfer box is open: no exchange was started
    NoSample,        // the sample exchange failed (the exchange reports it)
    Ignored,         // stalled ECU time or channels to be set up again: sample not used
    Live,            // the sample is shown and went into the live buffer
    LiveFrozen,      // the sample is shown; the live buffer is being saved and kept it out
    Recorded,        // the sample is shown and appended to the temporary file
    TimeLimit,       // the time limit ended the recording (this sample is not in it)
    RecordingFailed  // the temporary file could not be written; the recording ended
  };

  // `channels`: the chosen channel records, N = 1..15 of them (more are ignored).
  // `tempFile`: where a recording's samples are kept until they are saved.
  MeasureRun(Exchange& exchange, std::vector<TDataClass> channels, std::int32_t limitAddress,
             std::filesystem::path tempFile);
  ~MeasureRun();
  MeasureRun(const MeasureRun&) = delete;
  MeasureRun& operator=(const MeasureRun&) = delete;

  // Programs the sampling slots; false when an exchange failed (the window then disables its
  // start, stop, buffer and graphic-view controls until a later setup succeeds).
  bool SetupChannels();
  bool ChannelsReady() const { return channelsReady_; }

  // One timer tick. `units` picks the shown values' unit system; `logLimitMinutes` 0 is none.
  Tick OnTick(int units, int logLimitMinutes);

  // Starts a recording (live mode only): creates or empties the temporary file, then writes the
  // recording's journal beside it from `about` with this run's channels, so that a recording
  // the program never ends can still be saved later. False when the run is already recording
  // or the file cannot be created (the run stays live then); a journal that cannot be written
  // does not stop the recording.
  bool StartRecording(const RecordingJournal& about = {});
  // Ends a recording: closes the temporary file, keeping the sample count and elapsed time for
  // the data log writer. False when the run was not recording.
  bool StopRecording();
  // After the save (or its cancellation): elapsed and sample count back to 0, and the journal
  // removed, as the recording has ended.
  void ClearRecording();
  bool Recording() const { return tempFd_.Valid(); }

  // Keeps live samples out of the buffer while it is being saved.
  void SetBufferFrozen(bool frozen) { frozen_ = frozen; }
  bool BufferFrozen() const { return frozen_; }

  std::size_t ChannelCount() const { return channels_.size(); }
  const std::vector<TDataClass>& Channels() const { return channels_; }
  LimitationMark Limitation() const { return limitation_; }

  double EcuTime() const { return ecuTime_; }
  double PreviousEcuTime() const { return previousEcuTime_; }
  bool Stalled() const { return stalled_; }
  double Elapsed() const { return elapsed_; }
  std::uint32_t SampleCount() const { return sampleCount_; }
  // Estimated data log file size in kilobytes while recording.
  double RecordedKBytes() const;

  // The raw words and shown values of the last sample used, one per channel.
  std::span<const std::uint16_t> Words() const { return {words_.data(), channels_.size()}; }
  std::span<const double> Values() const { return {values_.data(), channels_.size()}; }

  // Live buffer: write position in bytes (even, 0..998) and the buffered samples.
  std::size_t BufferPosition() const { return bufferPos_; }
  std::size_t BufferedSamples() const { return bufferPos_ / 2; }
  // The word of channel `channel` in buffered sample `sample` (oldest first); 0 outside.
  std::uint16_t BufferedWord(std::size_t channel, std::size_t sample) const;
  // Elapsed time the buffer covers, estimated from the last time step.
  double BufferSeconds() const;
  // The buffered samples as data log sample records: oldest first, per sample the N words low
  // byte first.
  std::vector<std::uint8_t> BufferRecords() const;
  // Estimated size in kilobytes shown after a buffer save.
  double BufferKBytes() const;

  const std::filesystem::path& TempFile() const { return tempFile_; }

 private:
  bool AppendSample();
  void CloseTempFile();

  Exchange& exchange_;
  std::vector<TDataClass> channels_;
  std::int32_t limitAddress_;
  std::filesystem::path tempFile_;
  UniqueFd tempFd_;
  JournalTimeWriter journalTime_;

  LimitationMark limitation_;
  bool channelsReady_ = false;
  double ecuTime_ = 0.0;
  double previousEcuTime_ = 0.0;
  bool stalled_ = false;
  bool stalledBefore_ = false;
  double elapsed_ = 0.0;
  std::uint32_t sampleCount_ = 0;
  std::array<std::uint16_t, kListSlots> words_{};
  std::array<double, kListSlots> values_{};

  std::array<std::array<std::uint8_t, kLiveBufferBytes>, kListSlots> buffers_{};
  std::size_t bufferPos_ = 0;
  bool frozen_ = false;
};

}  // namespace orv
