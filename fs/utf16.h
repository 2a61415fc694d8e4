// UTF-16, the text of the Windows host's calls, against the system's code page 852 and UTF-8.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zelt {

std::u16string Utf8ToUtf16(std::string_view utf8);  // a malformed byte becomes U+FFFD
// A lone surrogate becomes U+FFFD; `faithful` (when given) is cleared when that happened.
std::string Utf16ToUtf8(std::u16string_view utf16, bool* faithful = nullptr);

std::u16string Cp852ToUtf16(std::string_view cp852);
// Empty when the text holds a character that code page 852 lacks, or a lone surrogate.
std::optional<std::string> Utf16ToCp852(std::u16string_view utf16);

}  // namespace zelt
