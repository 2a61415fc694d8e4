// Conversion between code page 852, the system's text inside, and UTF-8, the host's text outside.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zelt {

// Every code page 852 byte has a UTF-8 form, so this never fails.
std::string Cp852ToUtf8(std::string_view cp852);

// Empty when the text is not valid UTF-8 or holds a character that code page 852 lacks.
std::optional<std::string> Utf8ToCp852(std::string_view utf8);
// The same in place (a character never takes more bytes in code page 852): the new length, or
// empty, and the text as it was, when it cannot be converted.
std::optional<std::size_t> Utf8ToCp852InPlace(char* text, std::size_t n);

// UTF-8 text with every control character (C0, 7Fh and C1) and every byte that is not part of a
// valid sequence replaced by '?'.
std::string PrintableUtf8(std::string_view utf8);

// UTF-8 one character at a time. DecodeUtf8 reads the sequence at text[i] and advances i past it;
// it is empty, and i stays, on a malformed, overlong or cut-off sequence, a surrogate or a value
// above 10FFFFh.
void AppendUtf8(std::string& out, char32_t c);
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& i);

// The program's own texts are written in UTF-8 in the sources; this turns one into code page 852.
// Every such text is representable, so a character outside the code page is a programming error
// and shows as '?'.
std::string Msg(std::string_view utf8);

}  // namespace zelt
