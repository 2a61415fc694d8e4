/*
 * Converts text between UTF-8, UTF-16 and code page 852, with UTF-8 as the middle step between the
 * other two. Malformed input is replaced and the conversion goes on, except towards code page 852,
 * where a lone surrogate makes the whole result empty.
 */
#include "fs/utf16.h"

#include <cstdint>

#include "fs/codepage.h"

namespace zelt {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    // U+1F600 leaves 0xF600: the upper bits, 0x3D, give D83D and the low ten, 0x200, give DE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

// The character starting at text[i], advancing i; a malformed sequence is one U+FFFD byte.
char32_t DecodeOrReplace(std::string_view text, std::size_t& i) {
  if (const auto c = DecodeUtf8(text, i)) return *c;
  ++i;
  return kReplacement;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) AppendUtf16(out, DecodeOrReplace(utf8, i));
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16, bool* faithful) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      // The increment consumes the low surrogate, so the loop does not meet it again as a lone
      // one.
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
      if (faithful != nullptr) *faithful = false;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string Cp852ToUtf16(std::string_view cp852) { return Utf8ToUtf16(Cp852ToUtf8(cp852)); }

std::optional<std::string> Utf16ToCp852(std::u16string_view utf16) {
  bool faithful = true;
  const std::string utf8 = Utf16ToUtf8(utf16, &faithful);
  // Tested first, so that the replacement character is not looked up in place of the lost
  // surrogate.
  if (!faithful) return std::nullopt;
  return Utf8ToCp852(utf8);
}

}  // namespace zelt
