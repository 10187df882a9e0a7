#include "measure/datalogfile.h"

// Data log files: the header of every version parsed and checked, the question that cuts a
// file to whole samples, new files written, and the messages for a file that is not one.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "base/atomicfile.h"
#include "common/catalogue.h"
#include "common/settings.h"

namespace orv {

UserMessage NotDataFileMessage() {
  return {std::string(Msg(msgErrNotDataFile)), std::string(Msg(msgErrRead)), MsgStyle::Warning};
}

UserMessage CreateFileFailedMessage(const std::filesystem::path& path, std::string_view caption) {
  return {std::string(Msg(msgErrCreateFile)) + "`" + path.string() + "`", std::string(caption),
          MsgStyle::Error};
}

// ---- Reading ----

namespace {

// The first version that holds each field not every version has.
constexpr int kFirstWithAmericanUnits = 11;
constexpr int kFirstWithDuration = 12;
constexpr int kFirstWithVinAndHours = 13;
constexpr int kFirstWithLoadProfile = 14;

constexpr int NewestVersion() {
  int newest = 0;
  for (const auto& m : kDataLogMagics)
    newest = std::max(newest, m.version);
  return newest;
}

int VersionOfMagic(std::span<const std::uint8_t> magic) {
  for (const auto& m : kDataLogMagics) {
    if (std::equal(magic.begin(), magic.end(), m.text.begin(), m.text.end())) return m.version;
  }
  return 0;
}

// Reads one channel record; version 1.0 records end after the metric unit.
bool ReadChannel(LeReader& r, std::uint32_t key, int version, TDataClass& c) {
  std::uint32_t kind = 0;
  std::uint32_t isSigned = 0;
  std::uint32_t shift = 0;
  if (!GetStr(r, c.Name, key) || !GetStr(r, c.Label, key) || !ReadScrambledInt(r, key, kind) ||
      !ReadScrambledInt(r, key, isSigned) || !ReadScrambledInt(r, key, shift) ||
      !GetStr(r, c.MetricUnit, key))
    return false;
  c.Kind = static_cast<std::int32_t>(kind);
  c.Signed = isSigned != 0;
  c.Shift = static_cast<std::int32_t>(shift);
  if (version >= kFirstWithAmericanUnits) {
    if (!GetStr(r, c.AmericanUnit, key) || !ReadScrambledInt(r, key, c.Factor) ||
        !ReadScrambledInt(r, key, c.Offset))
      return false;
  }
  return true;
}

// Fills `h` from the head of the file, up to FirstSampleOffset; false at the first field that
// does not fit the file or the limits.
bool ParseFields(std::span<const std::uint8_t> head, std::uint64_t fileSize, RecordedHeader& h) {
  if (head.size() > fileSize) head = head.first(static_cast<std::size_t>(fileSize));
  LeReader r(head);
  std::vector<std::uint8_t> magic;
  if (!r.ReadBytes(kDataLogMagicSize, magic)) return false;
  h.FormatVersion = VersionOfMagic(magic);
  if (h.FormatVersion == 0) return false;
  const int v = h.FormatVersion;

  std::uint16_t key16 = 0;
  if (!r.ReadI32(h.SampleCount) || h.SampleCount < 0) return false;
  if (!r.ReadU16(key16)) return false;
  h.FileKey = key16;
  const std::uint32_t key = key16;

  if (v < kFirstWithDuration) {
    std::uint16_t index = 0;
    if (!r.ReadU16(index) || index >= kSampleRatesMs.size()) return false;
    h.Interval = kSampleRatesMs[index] * 0.001;
    h.Duration = h.SampleCount * h.Interval;
  } else {
    std::uint32_t ms = 0;
    if (!r.ReadU32(ms)) return false;
    h.Duration = ms * 0.001;
    // A recording saved before its first sample has no interval; it must still open.
    h.Interval = h.SampleCount > 0 ? h.Duration / h.SampleCount : 0.0;
  }

  std::uint16_t n = 0;
  if (!r.ReadU16(n) || n < 1 || n > kRecordedChannels) return false;
  h.ChannelCount = n;
  for (auto& w : h.IdentWords)
    if (!r.ReadI32(w)) return false;

  if (v >= kFirstWithVinAndHours) {
    if (!r.ReadU8(h.ZeroPos)) return false;
    for (auto& w : h.HoursWords)
      if (!r.ReadU16(w)) return false;
    if (!GetStr(r, h.Vin, key)) return false;
  }
  h.HoursRest = HoursRestOf(h.HoursWords);

  std::int32_t errorCount = 0;
  if (!r.ReadI32(errorCount) || errorCount < 0 || errorCount > kMaxRecordedErrorCodes) return false;
  h.ErrorCodes.assign(static_cast<std::size_t>(errorCount), {});
  for (auto& code : h.ErrorCodes)
    if (!GetStr(r, code, key)) return false;

  if (v >= kFirstWithLoadProfile) {
    if (!r.ReadU8(h.EngineMode)) return false;
    std::vector<std::uint8_t> profile;
    if (!r.ReadBytes(kLoadProfileBytes, profile)) return false;
    std::copy(profile.begin(), profile.end(), h.LoadProfile.begin());
  }

  for (int c = 0; c < h.ChannelCount; ++c)
    if (!ReadChannel(r, key, v, h.Channels[static_cast<std::size_t>(c)])) return false;

  std::uint8_t day = 0;
  std::uint8_t month = 0;
  std::uint16_t year = 0;
  if (!r.ReadU8(day) || !r.ReadU8(month) || !r.ReadU16(year)) return false;
  h.RecordDay = day;
  h.RecordMonth = month;
  h.RecordYear = year;

  if (!ReadGraphSetBlock(r, h.GraphSet)) return false;
  if (!r.ReadI32(h.MarginLeftMm) || !r.ReadI32(h.MarginTopMm)) return false;

  h.FirstSampleOffset = r.Position();
  return h.FirstSampleOffset <= fileSize;
}

// Whole: every sample the header promises is there. CutShort: the header is whole but the
// samples end early; `h` then holds the whole samples only. `h` is a scratch record: the caller
// keeps it only when it is not Bad.
enum class Parsed { Bad, Whole, CutShort };

Parsed ParseHeader(std::span<const std::uint8_t> head, std::uint64_t fileSize, RecordedHeader& h) {
  if (!ParseFields(head, fileSize, h)) return Parsed::Bad;
  h.PromisedSamples = h.SampleCount;
  // The samples must all be there; bytes behind them are ignored.
  const std::uint64_t record = h.SampleRecordBytes();
  const std::uint64_t whole = (fileSize - h.FirstSampleOffset) / record;
  if (whole >= static_cast<std::uint64_t>(h.SampleCount)) return Parsed::Whole;
  // Cut short: the samples that are whole stay readable, at the times the header gives them.
  if (whole == 0) return Parsed::Bad;
  h.SampleCount = static_cast<std::int32_t>(whole);
  h.Duration = h.SampleCount * h.Interval;
  return Parsed::CutShort;
}

}  // namespace

DataLogHeaderResult ReadDataLogHeader(std::span<const std::uint8_t> head, std::uint64_t fileSize) {
  DataLogHeaderResult result;
  RecordedHeader h;
  const Parsed parsed = ParseHeader(head, fileSize, h);
  if (parsed == Parsed::Whole) {
    result.header = std::move(h);
    return result;
  }
  result.refusal = NotDataFileMessage();
  if (parsed == Parsed::CutShort) result.cut = std::move(h);
  return result;
}

DataLogHeaderResult WithWholeSamples(DataLogHeaderResult result) {
  if (!result.header && result.cut) {
    result.header = std::move(result.cut);
    result.cut.reset();
    result.refusal = {};
  }
  return result;
}

std::string CutFileQuestion(const RecordedHeader& cut) {
  return MsgFormat(msgOpenCutFile, {cut.FileName.string(), std::int64_t{cut.PromisedSamples},
                                    std::int64_t{cut.SampleCount}});
}

DataLogHeaderResult ReadDataLogHeader(const std::filesystem::path& path) {
  std::error_code ec;
  const std::uint64_t size = std::filesystem::file_size(path, ec);
  std::optional<std::vector<std::uint8_t>> head;
  if (!ec) head = ReadFileHead(path, kMaxDataLogHeaderBytes);
  if (!head) {
    DataLogHeaderResult result;
    result.refusal = NotDataFileMessage();
    return result;
  }
  // A head shorter than the cap is the whole file (whatever the size said a moment earlier).
  const std::uint64_t fileSize = head->size() < kMaxDataLogHeaderBytes ? head->size() : size;
  DataLogHeaderResult result = ReadDataLogHeader(*head, fileSize);
  if (result.header) result.header->FileName = path;
  if (result.cut) result.cut->FileName = path;
  return result;
}

bool ReadParFile(const std::filesystem::path& path, RecordedHeader& header, MessageBoxes& boxes,
                 CutFile cut) {
  DataLogHeaderResult result = ReadDataLogHeader(path);
  if (!result && result.cut && cut != CutFile::Refuse) {
    if (cut == CutFile::Ask && !boxes.Ask(CutFileQuestion(*result.cut), Msg(msgErrRead)))
      return false;
    result = WithWholeSamples(std::move(result));
  }
  if (!result) {
    result.refusal.ShowOn(boxes);
    return false;
  }
  header = std::move(*result.header);
  return true;
}

// ---- Writing ----

void WriteInfo(const EcuSnapshot& ecu, const DataLogInfoSource& src, LeWriter& out) {
  const std::uint32_t key = src.listKey & 0xFFFF;
  const int n = std::clamp(src.channelCount, 1, kRecordedChannels);
  out.U16(static_cast<std::uint16_t>(key));

  // Elapsed seconds to whole milliseconds, toward zero, kept inside the field.
  double ms = src.elapsedSeconds * 1000.0;
  if (!(ms > 0)) ms = 0;
  if (ms > 4294967295.0) ms = 4294967295.0;
  out.U32(static_cast<std::uint32_t>(ms));
  out.U16(static_cast<std::uint16_t>(n));

  for (auto w : ecu.identWords)
    out.I32(w);

  out.U8(0);  // zero position byte
  out.Bytes(ecu.engineHours);

  SendStr(out, ecu.vin, key);

  std::vector<std::string> codes;
  for (std::size_t k = 0; k < ecu.errorBitmap.size(); ++k) {
    const std::uint8_t bits = ecu.errorBitmap[k];
    for (std::size_t b = 0; b < 8; ++b) {
      const std::size_t errorNumber = 8 * k + b;
      if ((bits >> b & 1) != 0 && errorNumber < src.errors.size())
        codes.push_back(std::to_string(src.errors[errorNumber].Code));
    }
  }
  out.I32(static_cast<std::int32_t>(codes.size()));
  for (const auto& code : codes)
    SendStr(out, code, key);

  out.U8(ecu.engineMode);
  out.Bytes(ecu.loadProfile);

  for (int c = 0; c < n; ++c) {
    const auto i = static_cast<std::size_t>(c);
    const TDataClass empty;
    const TDataClass& ch = i < src.channels.size() ? src.channels[i] : empty;
    SendStr(out, ch.Name, key);
    SendStr(out, ch.Label, key);
    WriteScrambledInt(out, static_cast<std::uint32_t>(ch.Kind), key);
    WriteScrambledInt(out, ch.Signed ? 1u : 0u, key);
    WriteScrambledInt(out, static_cast<std::uint32_t>(ch.Shift), key);
    SendStr(out, ch.MetricUnit, key);
    SendStr(out, ch.AmericanUnit, key);
    WriteScrambledInt(out, ch.Factor, key);
    WriteScrambledInt(out, ch.Offset, key);
  }

  out.U8(static_cast<std::uint8_t>(src.date.day));
  out.U8(static_cast<std::uint8_t>(src.date.month));
  out.U16(static_cast<std::uint16_t>(src.date.year));

  TSetClass set = src.graphSet != nullptr ? *src.graphSet : TSetClass{};
  WriteGraphSetBlock(out, set);
  out.I32(src.marginLeftMm);
  out.I32(src.marginTopMm);
}

namespace {

// Magic, S and the header: everything before the samples.
std::vector<std::uint8_t> HeaderBytes(const EcuSnapshot& ecu, const DataLogInfoSource& src,
                                      std::int32_t sampleCount) {
  // WriteInfo lays out every field there is, the duration, the VIN and the hours, the American
  // units and the load profile among them: the file is of the newest version.
  static_assert(kDataLogWrittenVersion == NewestVersion());
  static_assert(kDataLogWrittenVersion >= kFirstWithAmericanUnits &&
                kDataLogWrittenVersion >= kFirstWithDuration &&
                kDataLogWrittenVersion >= kFirstWithVinAndHours &&
                kDataLogWrittenVersion >= kFirstWithLoadProfile);
  LeWriter w;
  w.Bytes(DataLogMagicOf(kDataLogWrittenVersion));
  w.I32(sampleCount);
  WriteInfo(ecu, src, w);
  return w.Take();
}

std::uint64_t RecordBytes(const DataLogInfoSource& src) {
  return static_cast<std::uint64_t>(std::clamp(src.channelCount, 1, kRecordedChannels)) * 2;
}

constexpr std::uint64_t kMaxSampleCount = 0x7FFFFFFF;

}  // namespace

bool WriteDataLogFile(const std::filesystem::path& target, const EcuSnapshot& ecu,
                      const DataLogInfoSource& source, std::span<const std::uint8_t> samples,
                      MessageBoxes& boxes) {
  const std::uint64_t record = RecordBytes(source);
  const std::uint64_t count = std::min<std::uint64_t>(samples.size() / record, kMaxSampleCount);
  const std::vector<std::uint8_t> header =
      HeaderBytes(ecu, source, static_cast<std::int32_t>(count));
  AtomicFileWriter file(target);
  file.Write(header);
  file.Write(samples.first(static_cast<std::size_t>(count * record)));
  if (file.Commit()) return true;
  CreateFileFailedMessage(target, Msg(msgErrRecord)).ShowOn(boxes);
  return false;
}

bool WriteDataLogFile(const std::filesystem::path& target, const EcuSnapshot& ecu,
                      const DataLogInfoSource& source, const std::filesystem::path& recording,
                      std::int64_t sampleCount, MessageBoxes& boxes) {
  const std::uint64_t record = RecordBytes(source);
  std::error_code ec;
  const std::uint64_t size = std::filesystem::file_size(recording, ec);
  const std::uint64_t available = ec ? 0 : size / record;
  const std::uint64_t wanted = sampleCount > 0 ? static_cast<std::uint64_t>(sampleCount) : 0;
  const std::uint64_t count = std::min({wanted, available, kMaxSampleCount});

  const std::vector<std::uint8_t> header =
      HeaderBytes(ecu, source, static_cast<std::int32_t>(count));
  AtomicFileWriter file(target);
  file.Write(header);
  // A recording that shrank under us would leave a file that lies about S.
  const std::optional<std::uint64_t> copied =
      count > 0 ? file.WriteFrom(recording, count * record) : std::optional<std::uint64_t>{0};
  if (copied == count * record && file.Commit()) return true;
  CreateFileFailedMessage(target, Msg(msgErrRecord)).ShowOn(boxes);
  return false;
}

}  // namespace orv
