#pragma once
// printf-style templates of the message catalogue: "%d", "%.Nd" (at least N digits, zero padded),
// "%s" and "%%". Arguments are taken in the order the placeholders stand. A placeholder without an
// argument, or with an argument of the other kind, is filled safely (an integer prints as its
// decimal digits where a string is expected, a string where an integer is expected prints as is);
// unknown conversions are copied unchanged. Never reads past the template or the arguments.
// A placeholder left without an argument prints nothing. As in printf, "%.Nd" keeps a minus sign
// in front of the zeros ("-05") and "%.0d" prints nothing for 0; N is capped at 64.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace orv {

using FormatArg = std::variant<std::int64_t, std::string>;

std::string FormatTemplate(std::string_view tmpl, std::initializer_list<FormatArg> args);

}  // namespace orv
