/*
 * Writes and reads the journal kept beside a recording's temporary sample file, so that a
 * recording the program never ended can still become a data log file. The encoder and decoder
 * share one little-endian layout: magic, block version, list key and interval, start time, channel
 * records, error records, the graph set block and, for the current magic, a samples and
 * milliseconds pair that closes the encoding. JournalTimeWriter opens the written journal and
 * rewrites its last eight bytes after each recorded sample. FindInterruptedRecording pairs a
 * decodable journal with the whole samples in the temporary file, and WriteRecoveredDataLog turns
 * them into a data log file.
 */
#include "measure/recordingjournal.h"

// The recording journal's byte form, encoded and decoded with every field checked.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/atomicfile.h"
#include "base/fd.h"
#include "base/lebytes.h"
#include "measure/recordedheader.h"

namespace orv {

namespace {

// Decoding accepts either magic; only this one is followed by the measured pair, and encoding
// always writes it.
constexpr std::string_view kJournalMagic = "ORV-RUN2";
// The journal of an earlier version: no measured time at its end.
constexpr std::string_view kJournalMagicV1 = "ORV-RUN1";
// Two 32-bit fields, samples then milliseconds, at the journal's end.
constexpr std::size_t kTimeRecordBytes = 8;

// Clamps to uint32: zero, negative and NaN give 0, because the negated comparison also catches
// NaN, and values from about 49.7 days up give UINT32_MAX; 1.2345 s gives 1234.
std::uint32_t ToMs(double seconds) {
  const double ms = seconds * 1000.0;
  if (!(ms > 0.0)) return 0;
  return ms >= 4294967295.0 ? UINT32_MAX : static_cast<std::uint32_t>(ms);
}
// Far more than the largest journal: 15 channels and 128 errors of 255-character texts.
constexpr std::size_t kMaxJournalBytes = 256 * 1024;

// The text is cut to kMaxListText bytes and the prefix holds the cut length, so whatever is
// written always passes the decoder's limit.
void Text(LeWriter& w, const std::string& text) {
  const std::size_t n = text.size() < kMaxListText ? text.size() : kMaxListText;
  w.U16(static_cast<std::uint16_t>(n));
  w.Bytes(std::string_view(text).substr(0, n));
}

// The length is checked against kMaxListText before any bytes are read, so a damaged prefix fails
// at once.
bool Text(LeReader& r, std::string& out) {
  std::uint16_t n = 0;
  return r.ReadU16(n) && n <= kMaxListText && r.ReadBytes(n, out);
}

// One byte, accepted only inside low..high; out keeps its value on failure.
bool Byte(LeReader& r, int& out, int low, int high) {
  std::uint8_t v = 0;
  if (!r.ReadU8(v) || v < low || v > high) return false;
  out = v;
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeRecordingJournal(const RecordingJournal& j) {
  LeWriter w;
  w.Bytes(kJournalMagic);
  w.U16(j.blockVersion);
  w.U32(j.listKey);
  w.U32(j.sampleIntervalMs);
  w.U16(static_cast<std::uint16_t>(j.start.year));
  for (const int v : {j.start.month, j.start.day, j.start.hour, j.start.minute, j.start.second})
    w.U8(static_cast<std::uint8_t>(v));
  // Channels beyond kListSlots and errors beyond kMaxRecordedErrorCodes are dropped here, matching
  // the decoder's limits.
  const std::size_t n = j.channels.size() < kListSlots ? j.channels.size() : kListSlots;
  w.U16(static_cast<std::uint16_t>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const TDataClass& c = j.channels[i];
    for (const std::string* t : {&c.Name, &c.Label, &c.MetricUnit, &c.AmericanUnit})
      Text(w, *t);
    w.I32(c.Address);
    w.I32(c.Kind);
    w.I32(c.Shift);
    w.U8(c.Signed ? 1 : 0);
    w.U32(c.Factor);
    w.U32(c.Offset);
  }
  const std::size_t e = j.errors.size() < kMaxRecordedErrorCodes
                            ? j.errors.size()
                            : static_cast<std::size_t>(kMaxRecordedErrorCodes);
  w.U16(static_cast<std::uint16_t>(e));
  for (std::size_t i = 0; i < e; ++i) {
    Text(w, j.errors[i].Text);
    Text(w, j.errors[i].Reason);
    w.I32(j.errors[i].Code);
  }
  TSetClass set = j.graphSet;
  WriteGraphSetBlock(w, set);
  // These two fields must stay last: JournalTimeWriter finds them at the file's end and overwrites
  // them in place.
  w.U32(j.measuredSamples);
  w.U32(j.measuredMs);
  return w.Take();
}

// Any field that is missing or out of range rejects the whole journal.
std::optional<RecordingJournal> DecodeRecordingJournal(std::span<const std::uint8_t> bytes) {
  LeReader r(bytes);
  std::string magic;
  if (!r.ReadBytes(kJournalMagic.size(), magic)) return std::nullopt;
  // An old journal decodes with the measured fields as a default-constructed journal has them.
  const bool measured = magic == kJournalMagic;
  if (!measured && magic != kJournalMagicV1) return std::nullopt;
  RecordingJournal j;
  std::uint16_t year = 0;
  if (!r.ReadU16(j.blockVersion) || !r.ReadU32(j.listKey) || !r.ReadU32(j.sampleIntervalMs) ||
      !r.ReadU16(year) || !Byte(r, j.start.month, 1, 12) || !Byte(r, j.start.day, 1, 31) ||
      !Byte(r, j.start.hour, 0, 23) || !Byte(r, j.start.minute, 0, 59) ||
      !Byte(r, j.start.second, 0, 60))
    return std::nullopt;
  j.start.year = year;
  std::uint16_t n = 0;
  // A count of 0 is rejected, as FindInterruptedRecording divides the sample file's size by twice
  // this count.
  if (!r.ReadU16(n) || n < 1 || n > kListSlots) return std::nullopt;
  j.channels.resize(n);
  for (TDataClass& c : j.channels) {
    std::uint8_t isSigned = 0;
    if (!Text(r, c.Name) || !Text(r, c.Label) || !Text(r, c.MetricUnit) ||
        !Text(r, c.AmericanUnit) || !r.ReadI32(c.Address) || !r.ReadI32(c.Kind) ||
        !r.ReadI32(c.Shift) || !r.ReadU8(isSigned) || isSigned > 1 || !r.ReadU32(c.Factor) ||
        !r.ReadU32(c.Offset))
      return std::nullopt;
    // Only 0 and 1 pass the check above.
    c.Signed = isSigned == 1;
  }
  std::uint16_t e = 0;
  if (!r.ReadU16(e) || e > kMaxRecordedErrorCodes) return std::nullopt;
  j.errors.resize(e);
  for (TErrClass& err : j.errors)
    if (!Text(r, err.Text) || !Text(r, err.Reason) || !r.ReadI32(err.Code)) return std::nullopt;
  if (!ReadGraphSetBlock(r, j.graphSet)) return std::nullopt;
  if (measured && (!r.ReadU32(j.measuredSamples) || !r.ReadU32(j.measuredMs))) return std::nullopt;
  return j;
}

// The journal has the temporary file's name with its extension replaced by .run, so data.tmp gives
// data.run.
std::filesystem::path JournalPathFor(const std::filesystem::path& tempFile) {
  std::filesystem::path p = tempFile;
  return p.replace_extension(".run");
}

bool WriteRecordingJournal(const std::filesystem::path& tempFile, const RecordingJournal& journal) {
  return WriteFileAtomic(JournalPathFor(tempFile), EncodeRecordingJournal(journal));
}

void RemoveRecordingJournal(const std::filesystem::path& tempFile) {
  // A missing journal or a failed removal is not reported.
  std::error_code ignored;
  std::filesystem::remove(JournalPathFor(tempFile), ignored);
}

// A file shorter than one time record is not kept open, and Record then writes nothing.
bool JournalTimeWriter::Open(const std::filesystem::path& tempFile) {
  Close();
  UniqueFd fd(::open(JournalPathFor(tempFile).c_str(), O_WRONLY | O_CLOEXEC));
  if (!fd.Valid()) return false;
  const off_t size = ::lseek(fd.Get(), 0, SEEK_END);
  if (size < static_cast<off_t>(kTimeRecordBytes)) return false;
  fd_ = std::move(fd);
  // The offset where the samples and milliseconds pair begins.
  at_ = size - static_cast<off_t>(kTimeRecordBytes);
  return true;
}

void JournalTimeWriter::Record(std::uint32_t samples, double seconds) {
  if (!fd_.Valid()) return;
  LeWriter w;
  w.U32(samples);
  w.U32(ToMs(seconds));
  const std::vector<std::uint8_t> bytes = w.Take();
  // One write of eight bytes: a record is never half old and half new. A failed write leaves
  // the previous record, whose time per sample stands for the rest.
  [[maybe_unused]] const ssize_t written =
      ::pwrite(fd_.Get(), bytes.data(), bytes.size(), static_cast<off_t>(at_));
}

void JournalTimeWriter::Close() {
  fd_.Reset();
}

// With measured samples, the journal's time per sample scales to the samples found: 12000 ms over
// 400 samples, with 500 samples in the file, give 15 s. Otherwise the interval times the sample
// count.
double InterruptedRecording::Seconds() const {
  if (journal.measuredSamples == 0) return sampleCount * (journal.sampleIntervalMs * 0.001);
  return journal.measuredMs * 0.001 / journal.measuredSamples * sampleCount;
}

std::optional<InterruptedRecording> FindInterruptedRecording(
    const std::filesystem::path& tempFile) {
  const std::optional<std::vector<std::uint8_t>> bytes =
      ReadFileHead(JournalPathFor(tempFile), kMaxJournalBytes);
  if (!bytes) return std::nullopt;
  std::optional<RecordingJournal> journal = DecodeRecordingJournal(*bytes);
  if (!journal) return std::nullopt;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(tempFile, ec);
  if (ec) return std::nullopt;
  const std::uintmax_t sampleBytes = 2 * journal->channels.size();
  // The integer division drops a trailing partial record: 3 channels and 1001 bytes give 166
  // samples.
  const std::uintmax_t samples = size / sampleBytes;
  // An empty sample file has nothing to recover.
  if (samples == 0) return std::nullopt;
  // A data log file counts its samples in a signed 32-bit field.
  const std::uintmax_t kept = samples < INT32_MAX ? samples : INT32_MAX;
  return InterruptedRecording{std::move(*journal), static_cast<std::uint32_t>(kept)};
}

bool WriteRecoveredDataLog(const std::filesystem::path& target,
                           const std::filesystem::path& tempFile, const InterruptedRecording& rec,
                           EcuSnapshot ecu, std::int32_t marginLeftMm, std::int32_t marginTopMm,
                           MessageBoxes& boxes) {
  const RecordingJournal& j = rec.journal;
  // The samples were taken with the list of this block version, whatever ECU answers now.
  ecu.identWords[0] = j.blockVersion;
  DataLogInfoSource source;
  source.listKey = j.listKey;
  // The length comes from Seconds, so it follows the measured time when the journal has one.
  source.elapsedSeconds = rec.Seconds();
  source.channelCount = static_cast<int>(j.channels.size());
  source.channels = j.channels;
  source.errors = j.errors;
  source.graphSet = &j.graphSet;
  source.date = j.start;
  source.marginLeftMm = marginLeftMm;
  source.marginTopMm = marginTopMm;
  return WriteDataLogFile(target, ecu, source, tempFile, rec.sampleCount, boxes);
}

}  // namespace orv
