// Conversion between code page 852, the system's text inside, and UTF-8, the host's text outside.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zelt {

// Every code page 852 byte has a UTF-8 form, so this never fails.
std::string Cp852ToUtf8(std::string_view cp852);

// Empty when the text is not valid UTF-8 or holds a character that code page 852 lacks.
std::optional<std::string> Utf8ToCp852(std::string_view utf8);

// UTF-8 text with every control character (C0, 7Fh and C1) and every byte that is not part of a
// valid sequence replaced by '?'.
std::string PrintableUtf8(std::string_view utf8);

// The program's own texts are written in UTF-8 in the sources; this turns one into code page 852.
// Every such text is representable, so a character outside the code page is a programming error
// and shows as '?'.
std::string Msg(std::string_view utf8);

}  // namespace zelt
