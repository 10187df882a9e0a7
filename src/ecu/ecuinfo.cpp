#include "ecu/ecuinfo.h"

// The ECU information's decoders (engine hours, identification, instrument code), the hour bars'
// geometry, and the read cycle behind the information window.

#include <algorithm>

#include "base/lebytes.h"
#include "common/catalogue.h"
#include "ecu/ecucommands.h"
#include "ecu/ecudecode.h"

namespace orv {

namespace {

constexpr std::string_view kBase36 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int kTallestBarPx = 200;
constexpr int kShadowRise = 4;
constexpr int kTextGap = 5;
constexpr int kSixteenthsPerHour = 16;

std::uint16_t U16(std::span<const std::uint8_t> d, std::size_t i) {
  return LoadLe16(d.data() + i);
}

// A word that the ECU leaves unprogrammed (0xFF in either byte) reads "00".
std::string CodedPair(std::uint8_t lo, std::uint8_t hi) {
  if (lo == 0xFF || hi == 0xFF) return "00";
  const std::optional<int> v = BcdWord(Le16Of(lo, hi));
  return v ? ConvertNumb(*v) : std::string(2, kUndecodable);
}

}  // namespace

std::optional<int> BcdByte(std::uint8_t value) {
  const int hi = value >> 4;
  const int lo = value & 0x0F;
  if (hi > 9 || lo > 9) return std::nullopt;
  return hi * 10 + lo;
}

std::optional<int> BcdWord(std::uint16_t value) {
  const std::optional<int> hi = BcdByte(static_cast<std::uint8_t>(value >> 8));
  const std::optional<int> lo = BcdByte(static_cast<std::uint8_t>(value & 0xFF));
  if (!hi || !lo) return std::nullopt;
  return *hi * 100 + *lo;
}

std::string ConvertNumb(int v) {
  const int n = static_cast<int>(kBase36.size());
  if (v < 0 || v >= n * n) return std::string(2, kUndecodable);
  return {kBase36[static_cast<std::size_t>(v / n)], kBase36[static_cast<std::size_t>(v % n)]};
}

std::string GetLetter(std::uint8_t x) {
  if (x > 0x90) return "0";
  const std::optional<int> v = BcdByte(x);
  if (!v) return std::string(1, kUndecodable);
  if (*v == 0) return {};
  if (*v < 'A') return std::string(1, kUndecodable);
  return std::string(1, static_cast<char>(*v));  // x <= 0x90 keeps v at 'Z' or below
}

std::string InstrumentCodeText(std::span<const std::uint8_t> d) {
  constexpr std::size_t kUsedBytes = 16;
  if (d.size() < kUsedBytes) return {};
  std::string text = GetLetter(d[1]) + GetLetter(d[0]) + GetLetter(d[3]) + GetLetter(d[2]);
  text += CodedPair(d[4], d[5]);
  text += std::to_string(U16(d, 6));
  text += CodedPair(d[8], d[9]);
  for (std::size_t i : {11, 10, 13, 12})
    text += std::to_string(d[i]);
  text += std::to_string(U16(d, 14));
  return text;
}

float EngineHours::Hours(int index) const {
  if (index >= 0 && index < 4) return counter16[static_cast<std::size_t>(index)] * 0.0625f;
  if (index == 4) return static_cast<float>(rest16) * 0.0625f;
  return 0.0f;
}

std::array<int, 4> EngineHours::Modes16() const {
  return {counter16[1], counter16[2], counter16[3], rest16};
}

EngineHours DecodeEngineHours(std::span<const std::uint8_t> d) {
  EngineHours h;
  if (d.size() < 10) return h;
  for (std::size_t i = 0; i < 4; ++i)
    h.counter16[i] = U16(d, 2 * i);
  h.rest16 = std::max(0, h.counter16[0] - h.counter16[1] - h.counter16[2] - h.counter16[3]);
  h.rackZero = U16(d, 8) >> 4;
  return h;
}

std::array<std::string, 5> HourTexts(const EngineHours& hours) {
  std::array<std::string, 5> texts;
  for (int i = 0; i < 5; ++i) {
    const HoursMinutes hm = MakeHoursMinutes(hours.Hours(i));
    texts[static_cast<std::size_t>(i)] =
        MsgFormat(msgHoursMinutesFmt, {std::int64_t{hm.hours}, std::int64_t{hm.minutes}});
  }
  return texts;
}

namespace {

// The largest mode in sixteenths; one hour when every mode is 0, so that nothing divides by 0.
std::int64_t LargestMode16(const EngineHours& hours) {
  const std::array<int, 4> modes = hours.Modes16();
  const int largest = *std::max_element(modes.begin(), modes.end());
  return largest > 0 ? largest : kSixteenthsPerHour;
}

}  // namespace

float BarScale(const EngineHours& hours) {
  return static_cast<float>(kTallestBarPx) * kSixteenthsPerHour /
         static_cast<float>(LargestMode16(hours));
}

std::array<BarPlace, 4> LayoutBars(const EngineHours& hours, int baseTop,
                                   const std::array<int, 4>& textHeights) {
  // top = trunc(baseTop - scale * value), worked out on the counter's sixteenths: exact, so the
  // tallest bar is exactly 200 pixels and equal modes give equal bars. Integer division
  // truncates toward zero as the rule asks.
  const std::int64_t largest = LargestMode16(hours);
  const std::array<int, 4> modes = hours.Modes16();
  std::array<BarPlace, 4> places;
  for (std::size_t i = 0; i < places.size(); ++i) {
    BarPlace& p = places[i];
    p.top =
        static_cast<int>((baseTop * largest - std::int64_t{kTallestBarPx} * modes[i]) / largest);
    p.height = baseTop - p.top;
    p.shadowTop = p.top - kShadowRise;
    p.textTop = p.top - kTextGap - textHeights[i];
  }
  return places;
}

std::string SoftwareIdText(std::span<const std::uint8_t> d) {
  if (d.size() < 6) return {};
  return "V" + std::to_string(U16(d, 0)) + "." + std::to_string(U16(d, 4)) + "." +
         std::to_string(U16(d, 2));
}

std::string ApplicationIdText(std::span<const std::uint8_t> d) {
  if (d.size() < 8) return {};
  return std::to_string(U16(d, 6));
}

InfoReading ReadInformation(Exchange& exchange) {
  InfoReading r;
  // Only the first request may raise the link-lost window: one failing ECU, one window.
  const std::optional<EngineHoursBytes> hours = AskEngineHours(exchange);
  if (!hours) return r;
  r.hours = DecodeEngineHours(*hours);

  const std::optional<Identification> id = AskIdentification(exchange, false);
  if (!id) return r;
  r.softwareId = SoftwareIdText(id->bytes);
  r.applicationId = ApplicationIdText(id->bytes);

  const std::optional<InstrumentCodeBytes> code = AskInstrumentCode(exchange);
  if (!code) return r;
  r.instrumentCode = InstrumentCodeText(*code);

  r.vin = AskVIN(exchange);
  return r;
}

}  // namespace orv
