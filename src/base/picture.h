#pragma once
// Number pictures such as "###0.00", "##0.0###;;0" or "0.0#":
//   "0" a required digit, "#" an optional digit, "." the decimal separator;
//   the value is rounded (half away from zero) to the number of decimal places in the picture;
//   no grouping; up to three sections separated by ';' for positive, negative and zero values.
//   An empty or missing negative section means the positive picture with a leading minus sign;
//   a zero section is used for values that are zero (after rounding to the positive picture).
// Examples: 12.5 "###0.00" -> "12.50"; 0.25 "0.0#;;0" -> "0.25"; 3 "####0.0#" -> "3.0";
//           0 "###.#;;0" -> "0".
// Details:
//   - Rounding works on the shortest decimal that reads back as the same double (std::to_chars),
//     so 2.005 "0.00" -> "2.01" although the double lies a hair below 2.005.
//   - The integer part has at least as many digits as places from the leftmost '0' to the point:
//     0.5 "###.#" -> ".5", 0.5 "###0.0" -> "0.5"; digits beyond the places are all shown.
//   - Decimals up to the rightmost '0' always show, '#' decimals only when not a trailing zero;
//     the point shows only when a decimal follows it.
//   - A non-empty negative section is used without a minus sign of its own. A value that rounds
//     to zero never shows "-0"; without a zero section it shows as the positive section shows 0.
//   - Every other character is copied as it stands. NaN prints "NAN", infinities "INF"/"-INF".

#include <string>
#include <string_view>

namespace orv {

// `decimalSeparator` is the character shown for '.'; the program passes the user's locale's.
std::string FormatPicture(double value, std::string_view picture, char decimalSeparator = '.');

}  // namespace orv
