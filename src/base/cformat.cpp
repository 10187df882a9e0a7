#include "base/cformat.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

namespace orv {

namespace {

// Longest zero padding "%.Nd" gives; a template asking for more gets this many.
constexpr std::size_t kMaxPrecision = 64;

std::string Decimal(std::int64_t v) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

// "%d" and "%.Nd" as printf prints them: at least `precision` digits, the sign in front of the
// zeros; a precision of 0 prints nothing for the value 0.
std::string FormatInt(std::int64_t v, std::size_t precision) {
  if (v == 0 && precision == 0) return {};
  std::string digits = Decimal(v);
  std::string sign;
  if (digits.front() == '-') {
    sign = "-";
    digits.erase(0, 1);
  }
  if (digits.size() < precision) digits.insert(0, precision - digits.size(), '0');
  return sign + digits;
}

}  // namespace

std::string FormatTemplate(std::string_view tmpl, std::initializer_list<FormatArg> args) {
  std::string out;
  auto next = args.begin();
  std::size_t i = 0;
  while (i < tmpl.size()) {
    const char c = tmpl[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    // Parse "%%", "%s", "%d" or "%.Nd"; anything else is copied as it stands.
    std::size_t j = i + 1;
    bool hasPrecision = false;
    std::size_t precision = 1;
    if (j < tmpl.size() && tmpl[j] == '.') {
      hasPrecision = true;
      precision = 0;
      for (++j; j < tmpl.size() && tmpl[j] >= '0' && tmpl[j] <= '9'; ++j) {
        precision = std::min<std::size_t>(precision * 10 + static_cast<std::size_t>(tmpl[j] - '0'),
                                          kMaxPrecision);
      }
    }
    const char conv = j < tmpl.size() ? tmpl[j] : '\0';
    const bool known = conv == 'd' || (!hasPrecision && (conv == 's' || conv == '%'));
    if (!known) {
      out += tmpl.substr(i, j - i);  // the '%' and what was parsed; the rest follows as text
      i = j;
      continue;
    }
    i = j + 1;
    if (conv == '%') {
      out += '%';
      continue;
    }
    if (next == args.end()) continue;  // a missing argument prints nothing
    const FormatArg& arg = *next++;
    if (const auto* n = std::get_if<std::int64_t>(&arg)) {
      out += conv == 'd' ? FormatInt(*n, precision) : Decimal(*n);
    } else {
      out += std::get<std::string>(arg);
    }
  }
  return out;
}

}  // namespace orv
