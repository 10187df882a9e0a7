#include "measure/measurerun.h"

// The measurement run's rules: the proposed file name, the timer interval, the ECU time stamp,
// the channels programmed, the samples polled and buffered, and the recording's temporary file.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/fd.h"
#include "base/lebytes.h"
#include "ecu/ecucommands.h"
#include "link/exchange.h"

namespace orv {

namespace {

constexpr double kEcuTimeUnitSeconds = 5 * 0.001;
// Every channel slot has its word in the sample reply.
static_assert(kSampleWords >= kListSlots);

// A month name as part of a file name: without the characters no file system takes, control
// characters, and the dots and blanks that may not end a name.
std::string FileNameSafe(const std::string& text) {
  std::string safe;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) continue;
    safe += c;
  }
  while (!safe.empty() && (safe.back() == '.' || safe.back() == ' '))
    safe.pop_back();
  return safe;
}

}  // namespace

const MonthNames& EnglishMonthNames() {
  static const MonthNames names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return names;
}

std::string CreateFileName(const LocalDateTime& t, const MonthNames& months) {
  const int m = (t.month >= 1 && t.month <= 12) ? t.month - 1 : 0;
  std::string month = FileNameSafe(months[static_cast<std::size_t>(m)]);
  // Room for any int, so no value can cut a number short.
  char number[12];
  if (month.empty()) {
    std::snprintf(number, sizeof number, "%02d", m + 1);
    month = number;
  }
  char day[16];
  char time[32];
  std::snprintf(day, sizeof day, "%02d_", t.day);
  std::snprintf(time, sizeof time, "_%02d-%02d", t.hour, t.minute);
  return day + month + time;
}

std::string ProposeFileName(const Settings& s, const LocalDateTime& now, const MonthNames& months) {
  if (s.fileNaming == 0) return s.lastFileName;
  if (s.fileNaming == 1) return CreateFileName(now, months);
  return {};
}

int MeasureTimerIntervalMs(const Settings& s) {
  return SampleRateMs(s) - kTimerReserveMs;
}

double EcuTimeStep(double previous, double current) {
  if (previous < current) return current - previous;
  return kEcuTimeWrapSeconds - previous + current;
}

bool SetChannels(Exchange& exchange, std::span<const TDataClass> channels,
                 std::int32_t limitAddress, LimitationMark& mark) {
  mark = {};
  const std::size_t n = channels.size() < kListSlots ? channels.size() : kListSlots;
  if (!SetSamplingSlot(exchange, 0, kEcuTimeIdentifier)) return false;
  for (std::size_t k = 0; k < n; ++k) {
    const TDataClass& c = channels[k];
    if (c.Address == limitAddress) mark = {true, static_cast<int>(k)};
    const auto id = static_cast<std::uint16_t>(static_cast<std::uint32_t>(c.Address) & 0xFFFF);
    if (!SetSamplingSlot(exchange, static_cast<std::uint8_t>(k + 1), id)) return false;
  }
  exchange.ResendChannels = false;
  return true;
}

MeasureRun::MeasureRun(Exchange& exchange, std::vector<TDataClass> channels,
                       std::int32_t limitAddress, std::filesystem::path tempFile)
    : exchange_(exchange),
      channels_(std::move(channels)),
      limitAddress_(limitAddress),
      tempFile_(std::move(tempFile)) {
  if (channels_.size() > kListSlots) channels_.resize(kListSlots);
}

MeasureRun::~MeasureRun() {
  CloseTempFile();
}

bool MeasureRun::SetupChannels() {
  channelsReady_ = SetChannels(exchange_, channels_, limitAddress_, limitation_);
  return channelsReady_;
}

MeasureRun::Tick MeasureRun::OnTick(int units, int logLimitMinutes) {
  if (exchange_.Holding()) return Tick::Holding;
  if (exchange_.ResendChannels) SetupChannels();

  const std::optional<Sample> sample = AskSample(exchange_);
  if (!sample) return Tick::NoSample;

  previousEcuTime_ = ecuTime_;
  ecuTime_ = sample->ecuTime * kEcuTimeUnitSeconds;
  if (ecuTime_ == previousEcuTime_) {
    stalled_ = true;
  } else {
    stalled_ = false;
    // The counter moves again after standing still: the ECU has most likely restarted and
    // forgotten its slots, so this sample cannot be trusted.
    if (stalledBefore_) {
      ecuTime_ = 0.0;
      exchange_.ResendChannels = true;
    }
  }
  stalledBefore_ = stalled_;
  if (stalled_ || exchange_.ResendChannels) return Tick::Ignored;

  for (std::size_t i = 0; i < channels_.size(); ++i) {
    words_[i] = sample->words[i];
    values_[i] = ConvertValue(channels_[i], words_[i], units);
  }

  if (Recording()) {
    elapsed_ += EcuTimeStep(previousEcuTime_, ecuTime_);
    if (logLimitMinutes > 0 && elapsed_ / 60.0 > logLimitMinutes) {
      StopRecording();
      return Tick::TimeLimit;
    }
    if (!AppendSample()) {
      StopRecording();
      return Tick::RecordingFailed;
    }
    ++sampleCount_;
    journalTime_.Record(sampleCount_, elapsed_);
    return Tick::Recorded;
  }

  if (frozen_) return Tick::LiveFrozen;
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    StoreLe16(buffers_[i].data() + bufferPos_, words_[i]);
  }
  if (bufferPos_ < kLiveBufferLastPos) {
    bufferPos_ += 2;
  } else {
    for (std::size_t i = 0; i < channels_.size(); ++i)
      std::memmove(buffers_[i].data(), buffers_[i].data() + 2, kLiveBufferBytes - 2);
  }
  return Tick::Live;
}

bool MeasureRun::AppendSample() {
  std::array<std::uint8_t, 2 * kListSlots> bytes{};
  // The record holds at most kListSlots channels; bounding the loop by it lets the compiler see
  // that the stores stay inside the array.
  const std::size_t n = std::min<std::size_t>(channels_.size(), kListSlots);
  for (std::size_t i = 0; i < n; ++i) {
    StoreLe16(bytes.data() + 2 * i, words_[i]);
  }
  // Unbuffered and on the disk before the next tick: a crash, a pulled cable or a power cut
  // loses nothing that was already taken.
  return WriteAll(tempFd_.Get(), std::span(bytes.data(), 2 * n)) && ::fdatasync(tempFd_.Get()) == 0;
}

bool MeasureRun::StartRecording(const RecordingJournal& about) {
  if (Recording()) return false;
  // The old samples go first: a journal must never stand beside samples of another recording.
  tempFd_.Reset(::open(tempFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!tempFd_.Valid()) return false;
  RecordingJournal journal = about;
  journal.channels = channels_;
  if (WriteRecordingJournal(tempFile_, journal)) journalTime_.Open(tempFile_);
  elapsed_ = 0.0;
  sampleCount_ = 0;
  return true;
}

bool MeasureRun::StopRecording() {
  if (!Recording()) return false;
  CloseTempFile();
  return true;
}

void MeasureRun::ClearRecording() {
  journalTime_.Close();
  RemoveRecordingJournal(tempFile_);
  elapsed_ = 0.0;
  sampleCount_ = 0;
}

void MeasureRun::CloseTempFile() {
  tempFd_.Reset();
}

double MeasureRun::RecordedKBytes() const {
  return (static_cast<double>(sampleCount_) * channels_.size() * 2 + kDataFileHeaderEstimate) *
         0.001;
}

std::uint16_t MeasureRun::BufferedWord(std::size_t channel, std::size_t sample) const {
  if (channel >= channels_.size() || sample >= BufferedSamples()) return 0;
  const auto& b = buffers_[channel];
  return LoadLe16(b.data() + 2 * sample);
}

double MeasureRun::BufferSeconds() const {
  return EcuTimeStep(previousEcuTime_, ecuTime_) * static_cast<double>(bufferPos_ + 2) * 0.5;
}

std::vector<std::uint8_t> MeasureRun::BufferRecords() const {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(BufferedSamples() * channels_.size() * 2);
  for (std::size_t j = 0; j < bufferPos_; j += 2)
    for (std::size_t i = 0; i < channels_.size(); ++i) {
      bytes.push_back(buffers_[i][j]);
      bytes.push_back(buffers_[i][j + 1]);
    }
  return bytes;
}

double MeasureRun::BufferKBytes() const {
  return (static_cast<double>(bufferPos_) * channels_.size() + kDataFileHeaderEstimate) * 0.001;
}

}  // namespace orv
