#include "base/picture.h"

#include <charconv>
#include <cmath>

namespace orv {

namespace {

// A non-negative number rounded to a fixed number of decimals, as decimal digits.
struct Rounded {
  std::string intDigits;   // no leading zeros; empty when the integer part is zero
  std::string fracDigits;  // exactly the requested number of decimals
  bool IsZero() const {
    return intDigits.empty() && fracDigits.find_first_not_of('0') == std::string::npos;
  }
};

// Rounds |value| half away from zero to `decimals` places. The rounding works on the shortest
// decimal that reads back as the same double (what std::to_chars prints), so a value typed as
// 2.005 rounds to 2.01 the way the user reads it, although the double lies a hair below 2.005.
// `value` must be finite.
Rounded RoundMagnitude(double value, std::size_t decimals) {
  char buf[64];
  const auto res =
      std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));  // "d.ddde+XX"
  const std::size_t e = text.find('e');
  std::string digits;
  for (const char c : text.substr(0, e)) {
    if (c != '.') digits += c;
  }
  // Power of ten of the first digit.
  std::string_view expText = text.substr(e + 1);
  if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
  long long exp10 = 0;
  std::from_chars(expText.data(), expText.data() + expText.size(), exp10);

  // Keep the digits down to 10^-decimals, then round on the first dropped digit.
  const long long keep = exp10 + static_cast<long long>(decimals) + 1;
  if (keep < static_cast<long long>(digits.size())) {
    const bool up = keep >= 0 && digits[static_cast<std::size_t>(keep)] >= '5';
    digits.resize(keep > 0 ? static_cast<std::size_t>(keep) : 0);
    if (keep == 0 && up) {
      digits = "1";
      exp10 += 1;
    } else if (up) {
      std::size_t i = digits.size();
      while (i > 0 && digits[i - 1] == '9')
        digits[--i] = '0';
      if (i == 0) {
        digits.insert(digits.begin(), '1');
        exp10 += 1;
      } else {
        ++digits[i - 1];
      }
    }
  }

  // The digit at index i weighs 10^(exp10 - i).
  auto digitAt = [&](long long weight) {
    const long long i = exp10 - weight;
    return i >= 0 && i < static_cast<long long>(digits.size()) ? digits[static_cast<std::size_t>(i)]
                                                               : '0';
  };
  Rounded r;
  for (long long w = exp10; w >= 0; --w)
    r.intDigits += digitAt(w);
  r.intDigits.erase(0, r.intDigits.find_first_not_of('0'));
  for (std::size_t j = 1; j <= decimals; ++j)
    r.fracDigits += digitAt(-static_cast<long long>(j));
  return r;
}

// Where the digit placeholders of one section stand.
struct Layout {
  std::size_t point = std::string_view::npos;  // index of the decimal point, if any
  std::size_t intPlaces = 0;                   // '0'/'#' before the point
  std::size_t minIntDigits = 0;                // places from the leftmost '0' to the point
  std::size_t decimals = 0;                    // '0'/'#' after the point
  std::size_t minDecimals = 0;                 // places up to the rightmost '0' after the point
};

bool IsPlace(char c) {
  return c == '0' || c == '#';
}

Layout Analyse(std::string_view section) {
  Layout l;
  l.point = section.find('.');
  const std::string_view whole = section.substr(0, l.point);
  for (const char c : whole) {
    if (!IsPlace(c)) continue;
    ++l.intPlaces;
    if (c == '0' && l.minIntDigits == 0)
      l.minIntDigits = 1;
    else if (l.minIntDigits > 0)
      ++l.minIntDigits;
  }
  if (l.point != std::string_view::npos) {
    for (const char c : section.substr(l.point + 1)) {
      if (!IsPlace(c)) continue;
      ++l.decimals;
      if (c == '0') l.minDecimals = l.decimals;
    }
  }
  return l;
}

// Lays the rounded magnitude of `value` into one section; other characters stay as they stand.
std::string FormatSection(double value, std::string_view section, char decimalSeparator) {
  const Layout l = Analyse(section);
  const Rounded r = RoundMagnitude(value, l.decimals);
  std::string whole = r.intDigits;
  if (whole.size() < l.minIntDigits) whole.insert(0, l.minIntDigits - whole.size(), '0');
  std::string frac = r.fracDigits;
  while (frac.size() > l.minDecimals && frac.back() == '0')
    frac.pop_back();

  std::string out;
  // Digits that do not fit the integer places go in front of the first one; a picture without
  // integer places gets them just before the point.
  const std::size_t excess = whole.size() > l.intPlaces ? whole.size() - l.intPlaces : 0;
  std::size_t intPlace = 0;  // integer places passed so far
  std::size_t fracPlace = 0;
  for (std::size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    if (i == l.point) {
      if (l.intPlaces == 0) out += whole;
      if (!frac.empty()) out += decimalSeparator;
    } else if (IsPlace(c) && i < l.point) {
      if (intPlace == 0) out += whole.substr(0, excess);
      // The number fills the rightmost places; places left of it stay empty (they are all
      // optional, since `whole` is padded to the required ones).
      const std::size_t empty = l.intPlaces - (whole.size() - excess);
      if (intPlace >= empty) out += whole[excess + intPlace - empty];
      ++intPlace;
    } else if (IsPlace(c)) {
      if (fracPlace < frac.size()) out += frac[fracPlace];
      ++fracPlace;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string FormatPicture(double value, std::string_view picture, char decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";

  std::string_view sections[3];
  std::size_t count = 0;
  for (std::string_view rest = picture; count < 3;) {
    const std::size_t semi = rest.find(';');
    sections[count++] = rest.substr(0, semi);
    if (semi == std::string_view::npos) break;
    rest.remove_prefix(semi + 1);
  }
  const std::string_view positive = sections[0];
  const std::string_view negative = sections[1];
  const std::string_view zero = sections[2];

  if (RoundMagnitude(value, Analyse(positive).decimals).IsZero()) {
    // Also keeps a small negative value from printing as "-0".
    return FormatSection(0.0, zero.empty() ? positive : zero, decimalSeparator);
  }
  if (value < 0) {
    if (!negative.empty()) return FormatSection(value, negative, decimalSeparator);
    return "-" + FormatSection(value, positive, decimalSeparator);
  }
  return FormatSection(value, positive, decimalSeparator);
}

}  // namespace orv
