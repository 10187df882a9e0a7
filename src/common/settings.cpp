/*
 * Keeps the first-start defaults, maps the two table indexes to milliseconds and minutes, and
 * converts a Settings record to and from the store's bytes. EncodeStore and DecodeStore must list
 * the same fields in the same order and widths, or every field after the first difference is read
 * from the wrong bytes.
 */
#include "common/settings.h"

// The user's settings: their defaults, the values derived from them, and the store file's byte
// form read and written.

#include "base/atomicfile.h"
#include "base/lebytes.h"
#include "common/catalogue.h"

namespace orv {

namespace {

// The largest store is 68 bytes of fixed fields plus L = 256 for a 255-byte name and its zero, 324
// bytes in all. Longer files are read only that far.
constexpr std::size_t kMaxStoreBytes = 68 + kMaxLastFileName + 1;

// One field read under the short-file rule.
template <typename T>
void ReadField(LeReader& r, T& field) {
  if (r.AtEnd()) return;
  std::uint64_t v = 0;
  // The width comes from the field's type: 4 bytes for each int32 field, 1 for graphMode.
  r.ReadPartial(sizeof(T), v);
  field = static_cast<T>(v);
}

void ReadFlag(LeReader& r, bool& field) {
  if (r.AtEnd()) return;
  std::uint8_t v = 0;
  r.ReadU8(v);
  field = v != 0;
}

bool InRange(std::int32_t v, std::int32_t lo, std::int32_t hi) {
  return v >= lo && v <= hi;
}

}  // namespace

Settings DefaultSettings() {
  Settings s;
  s.sampleRateIndex = 3;  // 50 ms
  s.logLimitIndex = 0;    // no limit
  s.portSelection = 1;    // autodetection
  s.channelCount = 15;
  s.marginLeftMm = 0;
  s.marginTopMm = 0;
  s.graphMode = 0;
  s.measureWindowLeft = 10;
  s.measureWindowTop = 10;
  s.liveViewLeft = 50;
  s.liveViewTop = 50;
  s.liveViewWidth = 455;
  s.liveViewHeight = 373;
  s.liveViewGraphOn = false;
  s.lastFileName = "halvo1.dat";
  s.gridToggle = false;
  s.colorToggle = false;
  s.units = 0;
  s.inputTimeoutMs = 10;
  s.fileNaming = 0;
  return s;
}

bool LiveViewPlacedByUser(const Settings& s) {
  const Settings first = DefaultSettings();
  // Only the position counts, so a view resized but left at 50, 50 is still not placed by the
  // user.
  return s.liveViewLeft != first.liveViewLeft || s.liveViewTop != first.liveViewTop;
}

int SampleRateMs(const Settings& s) {
  // Falls back to index 3, 50 ms, so a record that was never repaired cannot read past the table.
  const auto i =
      static_cast<std::size_t>(InRange(s.sampleRateIndex, 0, 10) ? s.sampleRateIndex : 3);
  return kSampleRatesMs[i];
}

int LogLimitMinutes(const Settings& s) {
  const auto i = static_cast<std::size_t>(InRange(s.logLimitIndex, 0, 8) ? s.logLimitIndex : 0);
  return kLogLimitsMin[i];
}

std::vector<std::uint8_t> EncodeStore(const Settings& s) {
  // Cutting before the length is written keeps L and the bytes in step: a 300-byte name is stored
  // as 255 bytes with L = 256.
  const std::string name = s.lastFileName.substr(0, kMaxLastFileName);
  LeWriter w;
  w.I32(s.sampleRateIndex);
  w.I32(s.logLimitIndex);
  w.I32(s.portSelection);
  w.I32(s.channelCount);
  w.I32(s.marginLeftMm);
  w.I32(s.marginTopMm);
  w.U8(s.graphMode);
  w.I32(s.measureWindowLeft);
  w.I32(s.measureWindowTop);
  w.I32(s.liveViewLeft);
  w.I32(s.liveViewTop);
  w.I32(s.liveViewWidth);
  w.I32(s.liveViewHeight);
  w.U8(s.liveViewGraphOn ? 1 : 0);
  w.I32(static_cast<std::int32_t>(name.size() + 1));
  w.Bytes(name);
  w.U8(0);
  w.U8(s.gridToggle ? 1 : 0);
  w.U8(s.colorToggle ? 1 : 0);
  w.I32(s.units);
  w.I32(s.inputTimeoutMs);
  w.I32(s.fileNaming);
  return w.Take();
}

void DecodeStore(std::span<const std::uint8_t> bytes, Settings& s) {
  LeReader r(bytes);
  ReadField(r, s.sampleRateIndex);
  ReadField(r, s.logLimitIndex);
  ReadField(r, s.portSelection);
  ReadField(r, s.channelCount);
  ReadField(r, s.marginLeftMm);
  ReadField(r, s.marginTopMm);
  ReadField(r, s.graphMode);
  ReadField(r, s.measureWindowLeft);
  ReadField(r, s.measureWindowTop);
  ReadField(r, s.liveViewLeft);
  ReadField(r, s.liveViewTop);
  ReadField(r, s.liveViewWidth);
  ReadField(r, s.liveViewHeight);
  ReadFlag(r, s.liveViewGraphOn);
  // A file ending after the live-view flag leaves the name and every later field untouched.
  if (r.AtEnd()) return;

  std::int32_t length = 0;
  ReadField(r, length);
  // Here L = 0 and L = 300 are refused; L = 256 is the longest accepted.
  if (length < 1 || length > static_cast<std::int32_t>(kMaxLastFileName + 1)) {
    // Without a trustworthy length the fields behind the name cannot be found: they keep
    // their values, and the name falls back to the default.
    s.lastFileName = DefaultSettings().lastFileName;
    return;
  }
  // The name takes the bytes present, up to its length; it ends at the first zero.
  const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(length), r.Remaining());
  std::string raw;
  r.ReadBytes(take, raw);
  // An early zero cuts the name there; with no zero among the bytes taken, all of them are kept.
  s.lastFileName = raw.substr(0, raw.find('\0'));

  ReadFlag(r, s.gridToggle);
  ReadFlag(r, s.colorToggle);
  ReadField(r, s.units);
  ReadField(r, s.inputTimeoutMs);
  ReadField(r, s.fileNaming);
}

void RepairSettings(Settings& s) {
  const Settings d = DefaultSettings();
  if (!InRange(s.sampleRateIndex, 0, static_cast<std::int32_t>(kSampleRatesMs.size()) - 1))
    s.sampleRateIndex = d.sampleRateIndex;
  if (!InRange(s.logLimitIndex, 0, static_cast<std::int32_t>(kLogLimitsMin.size()) - 1))
    s.logLimitIndex = d.logLimitIndex;
  if (!InRange(s.portSelection, 0, 13)) s.portSelection = d.portSelection;
  if (!InRange(s.channelCount, 1, kMaxChannels)) s.channelCount = d.channelCount;
  if (s.marginLeftMm < 0) s.marginLeftMm = d.marginLeftMm;
  if (s.marginTopMm < 0) s.marginTopMm = d.marginTopMm;
  if (s.graphMode > 1) s.graphMode = d.graphMode;
  if (s.liveViewWidth <= 0) s.liveViewWidth = d.liveViewWidth;
  if (s.liveViewHeight <= 0) s.liveViewHeight = d.liveViewHeight;
  // A 256-byte name with no zero, which DecodeStore accepts, is cut to 255 here.
  if (s.lastFileName.size() > kMaxLastFileName) s.lastFileName.resize(kMaxLastFileName);
  if (!InRange(s.units, 0, 1)) s.units = d.units;
  // A timeout must be a multiple of 10 inside 10..300, so 25 or 310 falls back to 10.
  if (!InRange(s.inputTimeoutMs, kMinInputTimeoutMs, kMaxInputTimeoutMs) ||
      s.inputTimeoutMs % 10 != 0)
    s.inputTimeoutMs = d.inputTimeoutMs;
  if (!InRange(s.fileNaming, 0, 1)) s.fileNaming = d.fileNaming;
}

bool ReadStoreFile(const std::filesystem::path& storePath, Settings& s, MessageBoxes& boxes) {
  const auto bytes = ReadFileHead(storePath, kMaxStoreBytes);
  if (!bytes) {
    const bool grid = s.gridToggle;
    const bool color = s.colorToggle;
    s = DefaultSettings();
    s.gridToggle = grid;
    s.colorToggle = color;
    // A failed write shows its own message, yet the result stays false because the file was not
    // read.
    SaveStoreFile(storePath, s, boxes);
    return false;
  }
  DecodeStore(*bytes, s);
  RepairSettings(s);
  return true;
}

bool SaveStoreFile(const std::filesystem::path& storePath, const Settings& s, MessageBoxes& boxes) {
  const auto bytes = EncodeStore(s);
  if (WriteFileAtomic(storePath, bytes)) return true;
  boxes.Show(Msg(msgErrStoreWrite), Msg(msgErrRecord), MsgStyle::Error);
  return false;
}

}  // namespace orv
