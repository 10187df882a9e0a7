#include "analysis/textexport.h"

// Writing a data log file out as a text file: the header lines, one line per sample, and the
// number formats they use.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <vector>

#include "base/fd.h"
#include "base/lebytes.h"
#include "base/picture.h"
#include "common/catalogue.h"
#include "ecu/ecudecode.h"
#include "lists/paramlist.h"

namespace orv {

std::filesystem::path TextExportPath(const std::filesystem::path& dataFile) {
  std::string name = dataFile.string();
  if (name.size() >= 3)
    name.replace(name.size() - 3, 3, "txt");
  else
    name += ".txt";
  return name;
}

// ---- Numbers ----

namespace {

constexpr std::uint64_t kPow10[] = {1ull,         10ull,         100ull,        1000ull,
                                    10000ull,     100000ull,     1000000ull,    10000000ull,
                                    100000000ull, 1000000000ull, 10000000000ull};

void AppendUnsigned(std::string& out, std::uint64_t v) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

// `v` with exactly `width` digits, leading zeros included.
void AppendPadded(std::string& out, std::uint64_t v, int width) {
  char buf[24];
  for (int i = width - 1; i >= 0; --i) {
    buf[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  out.append(buf, static_cast<std::size_t>(width));
}

// The magnitude rounded on the shortest decimal that reads back as the same double, first
// dropped digit 5 or more rounding up: the rule of the program's number pictures.
void AppendGeneral(std::string& out, double magnitude, int decimals, char sep, bool negative) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));  // d.ddde+XX
  const std::size_t e = text.find('e');
  char digits[32];
  long long count = 0;
  for (const char c : text.substr(0, e))
    if (c != '.' && count < static_cast<long long>(sizeof digits)) digits[count++] = c;
  std::string_view expText = text.substr(e + 1);
  if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
  long long exp10 = 0;
  std::from_chars(expText.data(), expText.data() + expText.size(), exp10);

  const long long keep = exp10 + decimals + 1;
  if (keep < count) {
    const bool up = keep >= 0 && digits[keep] >= '5';
    count = keep > 0 ? keep : 0;
    if (keep == 0 && up) {
      digits[0] = '1';
      count = 1;
      exp10 += 1;
    } else if (up) {
      long long i = count;
      while (i > 0 && digits[i - 1] == '9')
        digits[--i] = '0';
      if (i == 0) {
        std::copy_backward(digits, digits + count, digits + count + 1);
        digits[0] = '1';
        ++count;
        exp10 += 1;
      } else {
        ++digits[i - 1];
      }
    }
  }
  auto digitAt = [&](long long weight) {
    const long long i = exp10 - weight;
    return i >= 0 && i < count ? digits[i] : '0';
  };
  std::string whole;
  for (long long w = exp10; w >= 0; --w) {
    const char c = digitAt(w);
    if (c != '0' || !whole.empty()) whole += c;
  }
  bool zero = whole.empty();
  char frac[16];
  for (int j = 1; j <= decimals; ++j) {
    frac[j - 1] = digitAt(-j);
    if (frac[j - 1] != '0') zero = false;
  }
  if (negative && !zero) out += '-';
  if (whole.empty())
    out += '0';
  else
    out += whole;
  if (decimals > 0) {
    out += sep;
    out.append(frac, static_cast<std::size_t>(decimals));
  }
}

}  // namespace

void AppendFixedDecimals(std::string& out, double value, int decimals, char sep) {
  decimals = std::clamp(decimals, 0, 9);
  if (!std::isfinite(value)) {
    out += std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    return;
  }
  const bool negative = value < 0;
  const double magnitude = std::fabs(value);
  // Samples are whole words divided by a power of two: such a value times 1024 is a whole
  // number, and below 100000 its exact decimal has at most 15 digits, which makes it the
  // shortest decimal of the double too. Rounding it needs integers only.
  if (magnitude < 1e5) {
    const double scaled = magnitude * 1024.0;
    if (scaled == std::floor(scaled)) {
      const std::uint64_t tenBillionths = static_cast<std::uint64_t>(scaled) * 9765625ull;  // 5^10
      const std::uint64_t unit = kPow10[10 - decimals];
      std::uint64_t q = tenBillionths / unit;
      if (tenBillionths % unit >= 5 * kPow10[9 - decimals]) ++q;
      if (negative && q != 0) out += '-';
      AppendUnsigned(out, q / kPow10[decimals]);
      if (decimals > 0) {
        out += sep;
        AppendPadded(out, q % kPow10[decimals], decimals);
      }
      return;
    }
  }
  AppendGeneral(out, magnitude, decimals, sep, negative);
}

// ---- Header ----

namespace {

void AppendTwoDigits(std::string& out, int v) {
  if (v >= 0 && v < 10) out += '0';
  out += std::to_string(v);
}

std::uint16_t ProfileWord(const RecordedHeader& h, std::size_t offset) {
  return LoadLe16(h.LoadProfile.data() + offset);
}

}  // namespace

std::string TextExportHeader(const RecordedHeader& h, char sep) {
  std::string t;
  // 1: the saving date.
  t += Msg(msgTxtCreated);
  AppendTwoDigits(t, h.RecordDay);
  t += '/';
  AppendTwoDigits(t, h.RecordMonth);
  t += '/';
  t += std::to_string(h.RecordYear);
  t += " (DD/MM/YYYY)\n";
  // 2: the sample interval in milliseconds.
  t += Msg(msgTxtInterval);
  t += FormatPicture(h.Interval * 1000.0, "##0.0###;;0", sep);
  t += Msg(msgMsUnit);
  t += '\n';
  // 3: application ID / block version . version numbers, as the software identifier shows them.
  t += Msg(msgTxtVersion);
  t += std::to_string(h.IdentWords[3]) + "/" + std::to_string(h.IdentWords[0]) + "." +
       std::to_string(h.IdentWords[2]) + "." + std::to_string(h.IdentWords[1]) + "\n";
  // 4, 5: rack zero position and the zero position byte.
  t += Msg(msgTxtRackPos);
  t += std::to_string(h.HoursWords[4] / 16) + "\n";
  t += Msg(msgTxtItpZeroPos);
  t += std::to_string(h.ZeroPos) + "\n";
  // 6: hours per load mode; the total is not written.
  t += Msg(msgTxtEngineHours);
  t += HoursMinutesText(h.HoursWords[1] * 0.0625) + ", ";
  t += HoursMinutesText(std::max(h.HoursRest, 0) * 0.0625) + ", ";
  t += HoursMinutesText(h.HoursWords[2] * 0.0625) + ", ";
  t += HoursMinutesText(h.HoursWords[3] * 0.0625) + ")\n";
  // 7: the identification text.
  t += Msg(msgTxtHash);
  t += h.Vin + "\n";
  // 8: active error codes.
  t += Msg(msgCodeNo);
  if (h.ErrorCodes.empty()) t += " -";
  for (const auto& code : h.ErrorCodes)
    t += code + "; ";
  t += '\n';
  // 9: governor mode.
  t += Msg(msgTxtEngineMode);
  t += std::to_string(h.EngineMode) + " (";
  t += Msg(h.EngineMode == 0   ? msgModeTorque
           : h.EngineMode == 1 ? msgModeAllSpeed
                               : msgModeNotSupported);
  t += ")\n";
  // 10 to 15: the load profile, row r of the file being speed class r.
  t += Msg(msgTxtLoadProfileHeader);
  for (std::size_t r = 0; r < 5; ++r)
    t += "\t>=" + std::to_string(ProfileWord(h, 20 * r + 1));
  t += '\n';
  for (std::size_t j = 0; j < 5; ++j) {
    t += MsgItem(msgTxtLoadProfileRow, static_cast<int>(j));
    t += "\t>=" + std::to_string(h.LoadProfile[5 + 3 * j]) + "%";
    for (std::size_t r = 0; r < 5; ++r) {
      t += '\t';
      const float cell = static_cast<float>(ProfileWord(h, 20 * r + 6 + 3 * j) * 0.0625);
      AppendFixedDecimals(t, cell, 3, sep);
    }
    t += '\n';
  }
  // 16: channel names.
  t += Msg(msgTxtLogTime);
  t += '\t';
  for (int c = 0; c < h.ChannelCount && c < kRecordedChannels; ++c)
    t += h.Channels[static_cast<std::size_t>(c)].Name + "\t";
  t += '\n';
  return t;
}

// ---- The export ----

namespace {

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  if (a == b) return true;
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

}  // namespace

TextExportResult ExportDataLogText(const std::filesystem::path& dataFile, char sep, CutFile cut) {
  return ExportDataLogText(dataFile, TextExportPath(dataFile), sep, cut);
}

TextExportResult ExportDataLogText(const std::filesystem::path& dataFile,
                                   const std::filesystem::path& output, char sep, CutFile cut) {
  TextExportResult result;
  result.output = output;
  const auto failed = [&] {
    result.ok = false;
    result.message = CreateFileFailedMessage(result.output, Msg(msgErrGeneric));
    return result;
  };

  DataLogHeaderResult read = ReadDataLogHeader(dataFile);
  if (cut == CutFile::Take) read = WithWholeSamples(std::move(read));
  if (!read) {
    result.message = read.refusal;
    return result;
  }
  const RecordedHeader& h = *read.header;
  // A data file whose name ends in "txt" would be replaced by its own export.
  if (SameFile(result.output, dataFile)) return failed();

  const UniqueFd in(::open(dataFile.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.Valid() || ::lseek(in.Get(), static_cast<off_t>(h.FirstSampleOffset), SEEK_SET) < 0) {
    result.message = NotDataFileMessage();
    return result;
  }

  AtomicFileWriter out(result.output);
  out.Write(TextExportHeader(h, sep));

  const std::size_t n = static_cast<std::size_t>(h.ChannelCount);
  const std::size_t record = 2 * n;
  constexpr std::size_t kRecordsPerRead = 4096;
  std::vector<std::uint8_t> chunk(record * kRecordsPerRead);
  std::string line;
  line.reserve(32 + 16 * n);
  const std::uint64_t total = static_cast<std::uint64_t>(h.SampleCount);
  bool inputOk = true;
  for (std::uint64_t i = 0; i < total && out.Ok();) {
    const std::size_t records =
        static_cast<std::size_t>(std::min<std::uint64_t>(kRecordsPerRead, total - i));
    if (!ReadExactly(in.Get(), std::span(chunk.data(), records * record))) {
      inputOk = false;  // the file shrank since its header was read
      break;
    }
    const std::uint8_t* p = chunk.data();
    for (std::size_t k = 0; k < records; ++k, ++i) {
      line.clear();
      AppendFixedDecimals(line, h.SampleTime(i), 3, sep);
      line += '\t';
      for (std::size_t c = 0; c < n; ++c, p += 2) {
        AppendFixedDecimals(line, ConvertValue(h.Channels[c], LoadLe16(p), kUnitsMetric), 2, sep);
        line += '\t';
      }
      line += '\n';
      out.Write(line);
    }
  }
  if (!inputOk) {
    result.message = NotDataFileMessage();
    return result;  // the writer discards the half text
  }
  if (!out.Commit()) return failed();

  result.ok = true;
  result.message = {"`" + result.output.string() + "`" + std::string(Msg(msgCreatedOk)),
                    std::string(Msg(msgSaving)), MsgStyle::InfoSystemModal};
  return result;
}

bool FileTxtMake(const std::filesystem::path& dataFile, MessageBoxes& boxes, char sep) {
  const TextExportResult result = ExportDataLogText(dataFile, sep);
  result.message.ShowOn(boxes);
  return result.ok;
}

}  // namespace orv
