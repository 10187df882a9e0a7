#include "lists/paramlist.h"

// Parameter list files: the scrambled numbers and texts, reading and saving a list and where
// its files lie, and raw values turned into units.

#include <algorithm>
#include <cmath>
#include <string>
#include <system_error>

#include "base/atomicfile.h"
#include "common/catalogue.h"
#include "common/folders.h"

namespace orv {

// ---- Scrambled encodings ----

void WriteScrambledInt(LeWriter& w, std::uint32_t value, std::uint32_t key) {
  w.U32(value ^ key);
}

bool ReadScrambledInt(LeReader& r, std::uint32_t key, std::uint32_t& out) {
  std::uint32_t raw = 0;
  if (!r.ReadU32(raw)) return false;
  out = raw ^ key;
  return true;
}

void SendStr(LeWriter& w, std::string_view text, std::uint32_t key) {
  // Readers take a text up to its first zero byte, and through a 256-byte buffer.
  text = text.substr(0, std::min(text.find('\0'), kMaxListText));
  const auto mask = static_cast<std::uint8_t>(key & 0xFF);
  w.U32(static_cast<std::uint32_t>(text.size() + 1));
  for (char c : text)
    w.U8(static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) ^ mask));
  w.U8(0);
}

bool GetStr(LeReader& r, std::string& out, std::uint32_t key, std::size_t maxChars) {
  LeReader probe = r;
  std::uint32_t length = 0;
  if (!probe.ReadU32(length)) return false;
  if (length == 0 || length - 1 > maxChars) return false;
  std::string bytes;
  if (!probe.ReadBytes(length, bytes)) return false;
  bytes.pop_back();  // the terminator is not scrambled
  const auto mask = static_cast<char>(key & 0xFF);
  for (char& c : bytes)
    c = static_cast<char>(c ^ mask);
  if (const auto zero = bytes.find('\0'); zero != std::string::npos) bytes.resize(zero);
  out = std::move(bytes);
  r = probe;
  return true;
}

// ---- Reading ----

namespace {

// The fewest bytes an entry can take: every text empty (4 + 1 bytes), every integer 4 bytes.
constexpr std::size_t kMinParamBytes = 4 * 5 + 6 * 4;

class ListReader {
 public:
  ListReader(LeReader& r, std::uint32_t key) : r_(r), key_(key) {}

  bool Int(std::uint32_t& out) { return ReadScrambledInt(r_, key_, out); }
  bool Int(std::int32_t& out) {
    std::uint32_t v = 0;
    if (!Int(v)) return false;
    out = static_cast<std::int32_t>(v);
    return true;
  }
  bool Text(std::string& out, std::size_t maxChars = kMaxListText) {
    return GetStr(r_, out, key_, maxChars);
  }

  // A limitation block: address, count (0..16) and that many texts into slots 0, 1, ...
  bool LimitBlock(ParamList& list) {
    std::int32_t count = 0;
    if (!r_.ReadI32(list.LimitAddress) || !r_.ReadI32(count)) return false;
    if (count < 0 || count > static_cast<std::int32_t>(kMaxLimitTexts)) return false;
    list.LimitCount = count;
    for (std::int32_t i = 0; i < count; ++i)
      if (!Text(list.LimitTexts[static_cast<std::size_t>(i)], kMaxLimitText)) return false;
    return true;
  }

 private:
  LeReader& r_;
  std::uint32_t key_;
};

bool ReadParam(ListReader& in, std::uint32_t key, TDataClass& p, LeReader& r) {
  std::uint32_t signedField = 0;
  if (!in.Text(p.Name) || !in.Int(p.Address) || !in.Text(p.Label) || !in.Int(p.Kind)) return false;
  // Tested against the key itself, so any stored value other than the key means "signed".
  if (!r.ReadU32(signedField)) return false;
  p.Signed = (signedField ^ key) != 0;
  return in.Int(p.Shift) && in.Text(p.MetricUnit) && in.Text(p.AmericanUnit) && in.Int(p.Factor) &&
         in.Int(p.Offset);
}

LstRead ParseInto(std::span<const std::uint8_t> bytes, ParamList& out) {
  LeReader r(bytes);
  std::string head;
  if (!r.ReadBytes(kLstHeadSize, head) || head != kLstHead) return LstRead::NotDataFile;

  std::uint32_t key = 0, version = 0, count = 0;
  if (!r.ReadU32(key) || !r.ReadU32(version) || !r.ReadU32(count)) return LstRead::Corrupt;
  // A count the remaining bytes cannot hold is refused before anything is allocated.
  if (count > r.Remaining() / kMinParamBytes) return LstRead::Corrupt;
  out.key = key;
  ListReader in(r, key);

  out.params.assign(count, TDataClass{});
  for (auto& p : out.params)
    if (!ReadParam(in, key, p, r)) return LstRead::Corrupt;

  for (auto& e : out.errors)
    if (!in.Text(e.Text) || !in.Text(e.Reason) || !in.Int(e.Code)) return LstRead::Corrupt;

  auto& set = out.graphSet;
  for (std::size_t i = 0; i < kListSlots; ++i) {
    std::uint32_t slot = 0, scale = 0, style = 0;
    if (!in.Int(slot) || !in.Int(set.Select[i]) || !in.Int(set.Axis[i]) || !in.Int(scale) ||
        !in.Int(set.Displ[i]) || !in.Int(set.Color[i]) || !in.Int(style))
      return LstRead::Corrupt;
    // Kept as stored; whether a slot in use names a parameter depends on the channel count.
    out.SlotParam[i] = static_cast<std::int32_t>(slot);
    set.Scale[i] = ScaleFromStored(scale);
    set.LineStyle[i] = static_cast<std::uint8_t>(style & 0xFF);
  }
  if (!r.ReadU8(set.OneForAll)) return LstRead::Corrupt;
  if (!in.LimitBlock(out)) return LstRead::Corrupt;

  // Older lists end here.
  out.ListFormat = 0;
  if (r.AtEnd()) return LstRead::Loaded;
  if (!r.ReadI32(out.ListFormat)) return LstRead::Corrupt;
  if (out.ListFormat >= kListFormatSecondBlock && !in.LimitBlock(out)) return LstRead::Corrupt;
  return LstRead::Loaded;
}

}  // namespace

LstRead ParseLst(std::span<const std::uint8_t> bytes, ParamList& list, int channelCount) {
  // Built on a copy so that a rejected file leaves the loaded list as it was. The copy also
  // carries over what a file does not hold (title, remembered path, unused limitation slots).
  ParamList next = list;
  const auto result = ParseInto(bytes, next);
  if (result != LstRead::Loaded) return result;
  // The slots in use must name a parameter; the others may hold anything, and MakeMassiv gives
  // an empty channel for a slot that names none should the channel count grow later.
  const auto used =
      static_cast<std::size_t>(std::clamp(channelCount, 0, static_cast<int>(kListSlots)));
  for (std::size_t i = 0; i < used; ++i)
    if (static_cast<std::uint32_t>(next.SlotParam[i]) >= next.params.size())
      return LstRead::Corrupt;
  next.loaded = true;
  MakeMassiv(next, channelCount);
  list = std::move(next);
  return LstRead::Loaded;
}

bool ReadLstFile(std::span<const std::uint8_t> bytes, ParamList& list, int channelCount,
                 MessageBoxes& boxes) {
  if (ParseLst(bytes, list, channelCount) == LstRead::Loaded) return true;
  boxes.Show(Msg(msgErrNotDataFile), Msg(msgErrRead), MsgStyle::Warning);
  return false;
}

LstRead ReadLstFile(const std::filesystem::path& path, ParamList& list, int channelCount,
                    MessageBoxes& boxes) {
  const auto bytes = ReadFileHead(path, kMaxListFileBytes);
  if (!bytes) return LstRead::CannotOpen;
  const auto result = ParseLst(*bytes, list, channelCount);
  if (result != LstRead::Loaded)
    boxes.Show(Msg(msgErrNotDataFile), Msg(msgErrRead), MsgStyle::Warning);
  return result;
}

// ---- Writing ----

namespace {

void WriteLimitTexts(LeWriter& w, const ParamList& list, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view text = list.LimitTexts[i];
    SendStr(w, text.substr(0, std::min(text.find('\0'), kMaxLimitText)), list.key);
  }
}

}  // namespace

std::vector<std::uint8_t> EncodeLst(const ParamList& list) {
  const auto key = list.key;
  LeWriter w;
  w.Bytes(kLstHead);
  w.U32(key);
  w.U32(list.blockVersion);
  w.U32(static_cast<std::uint32_t>(list.params.size()));
  auto i32 = [&](std::int32_t v) { WriteScrambledInt(w, static_cast<std::uint32_t>(v), key); };
  for (const auto& p : list.params) {
    SendStr(w, p.Name, key);
    i32(p.Address);
    SendStr(w, p.Label, key);
    i32(p.Kind);
    i32(p.Signed ? 1 : 0);
    i32(p.Shift);
    SendStr(w, p.MetricUnit, key);
    SendStr(w, p.AmericanUnit, key);
    WriteScrambledInt(w, p.Factor, key);
    WriteScrambledInt(w, p.Offset, key);
  }
  for (const auto& e : list.errors) {
    SendStr(w, e.Text, key);
    SendStr(w, e.Reason, key);
    i32(e.Code);
  }
  const auto& set = list.graphSet;
  for (std::size_t i = 0; i < kListSlots; ++i) {
    i32(list.SlotParam[i]);
    i32(set.Select[i]);
    i32(set.Axis[i]);
    i32(ScaleToStored(set.Scale[i]));
    i32(set.Displ[i]);
    i32(set.Color[i]);
    i32(set.LineStyle[i]);
  }
  w.U8(set.OneForAll);
  w.I32(list.LimitAddress);
  w.U32(kFirstLimitBlockTexts);
  WriteLimitTexts(w, list, kFirstLimitBlockTexts);
  if (list.ListFormat >= kListFormatSecondBlock) {
    const auto count = static_cast<std::size_t>(
        std::clamp<std::int32_t>(list.LimitCount, 0, static_cast<std::int32_t>(kMaxLimitTexts)));
    w.I32(list.ListFormat);
    w.I32(list.LimitAddress);
    w.U32(static_cast<std::uint32_t>(count));
    WriteLimitTexts(w, list, count);
  }
  return w.Take();
}

std::filesystem::path UserListPath(const AppFolders& folders, std::uint16_t blockVersion) {
  return folders.UserLstDir() / ("Ver_" + std::to_string(blockVersion) + ".dls");
}

std::filesystem::path ShippedListPath(const AppFolders& folders, std::uint16_t blockVersion) {
  return folders.ProgramLstDir() / ("Ver_" + std::to_string(blockVersion) + ".lst");
}

std::filesystem::path DefaultListPath(const AppFolders& folders) {
  return folders.ProgramLstDir() / "Default.lst";
}

bool SaveLst(const ParamList& list, const AppFolders& folders, MessageBoxes& boxes) {
  const auto path = UserListPath(folders, list.blockVersion);
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);  // a failure shows below
  if (WriteFileAtomic(path, EncodeLst(list))) return true;
  boxes.Show(std::string(Msg(msgErrCreateFile)) + "`" + path.string() + "`", Msg(msgErrRead),
             MsgStyle::Error);
  return false;
}

void MakeMassiv(ParamList& list, int channelCount) {
  const auto n =
      static_cast<std::size_t>(std::clamp(channelCount, 0, static_cast<int>(kListSlots)));
  for (std::size_t i = 0; i < n; ++i) {
    const auto index = static_cast<std::uint32_t>(list.SlotParam[i]);
    list.channels[i] = index < list.params.size() ? list.params[index] : TDataClass{};
  }
}

// ---- Value conversion ----

double ConvertValue(const TDataClass& p, std::uint16_t raw, int units) {
  const std::int32_t v = (p.Signed && raw > 32768) ? static_cast<std::int32_t>(raw) - 65536 : raw;
  // A shift from a damaged file may be any 32-bit number; beyond +-2000 a double is 0 or
  // infinite anyway, and the negation must not overflow.
  const int down = static_cast<int>(std::clamp<std::int64_t>(p.Shift, -2000, 2000));
  double value = 0;
  if (p.Kind == 0) {
    // The bit number is taken modulo 32, as the processor's shift does.
    const unsigned bit = static_cast<unsigned>(p.Shift) & 31u;
    value = static_cast<double>((static_cast<std::uint32_t>(v) >> bit) & 1u);
  } else if (p.Kind == 1) {
    value = std::ldexp(static_cast<double>(v & 0xFF), -down);
  } else {
    value = std::ldexp(static_cast<double>(v), -down);
  }
  if (units == kUnitsAmerican)
    value = value * (static_cast<double>(p.Factor) * 0.001) + static_cast<double>(p.Offset);
  return value;
}

const std::string& UnitText(const TDataClass& p, int units) {
  return units == kUnitsAmerican ? p.AmericanUnit : p.MetricUnit;
}

}  // namespace orv
