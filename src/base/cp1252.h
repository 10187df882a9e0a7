#pragma once
// The 8-bit texts of the program's files are Windows-1252. The program holds them as raw bytes
// (std::string) and converts them only where they meet Unicode (widgets, JSON, UTF-8 output).
// The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// control characters of the same value, as Windows does, so every byte round-trips.

#include <string>
#include <string_view>

namespace orv {

std::string Cp1252ToUtf8(std::string_view bytes);
std::u16string Cp1252ToUtf16(std::string_view bytes);
// Characters without a Windows-1252 byte become `replacement`. Invalid UTF-8 sequences become
// `replacement` too; the conversion never reads past the input.
std::string Utf8ToCp1252(std::string_view utf8, char replacement = '?');
std::string Utf16ToCp1252(std::u16string_view text, char replacement = '?');
// Invalid UTF-8 and lone UTF-16 surrogates become U+FFFD; a broken UTF-8 sequence gives one
// replacement for the longest beginning that could have been valid, and the byte that broke it
// is read again as the start of the next character.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace orv
