/*
 * Decides whether a file name fits a search mask, under two separate sets of rules. Long names are
 * walked as UTF-8 by a backtracking matcher; short names are spread over eleven fixed positions
 * and compared place by place. Neither way changes its inputs or keeps state between calls.
 */
#include "fs/search_masks.h"

#include <array>
#include <cstdint>

namespace zelt {
namespace {

// Length of the UTF-8 character starting at text[i]; a malformed byte counts as one character.
std::size_t CharLength(std::string_view text, std::size_t i) {
  const auto lead = static_cast<std::uint8_t>(text[i]);
  std::size_t length = 1;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
  }
  // A sequence cut off by the end of the text counts as one byte, so callers never step past the
  // end and the continuation bytes below can be read.
  if (i + length > text.size()) return 1;
  for (std::size_t k = 1; k < length; ++k)
    if ((static_cast<std::uint8_t>(text[i + k]) & 0xC0) != 0x80) return 1;
  return length;
}

// Glob matching by characters, with the usual single backtrack point for the last '*'.
bool Glob(std::string_view mask, std::string_view name) {
  // Both indexes move by whole characters. With "a*bc" against "abbc" the star first takes
  // nothing, 'b' matches, then 'c' fails on the second 'b'; the star takes one 'b' and "bc"
  // matches the rest.
  std::size_t m = 0, n = 0;
  std::size_t starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      // The star starts out empty: the mask resumes just after it, at the same place in the name.
      // A later star overwrites this point, since giving earlier stars more text could not help a
      // match that already got this far.
      starMask = ++m;
      starName = n;
      continue;
    }
    if (m < mask.size()) {
      const std::size_t nameLength = CharLength(name, n);
      if (mask[m] == '?') {
        m += CharLength(mask, m);
        n += nameLength;
        continue;
      }
      const std::size_t maskLength = CharLength(mask, m);
      if (maskLength == nameLength && mask.substr(m, maskLength) == name.substr(n, nameLength)) {
        m += maskLength;
        n += nameLength;
        continue;
      }
    }
    // Without an earlier star there is nothing to stretch, so the first mismatch is final. This
    // also covers a mask used up before the name.
    if (starMask == std::string_view::npos) return false;
    starName += CharLength(name, starName);  // let the last '*' take one more character
    m = starMask;
    n = starName;
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

bool ShortNameChar(char c) {
  // Plain char may be signed, so the ranges are tested on the unsigned byte; bytes from 0x80 up
  // all pass.
  const auto b = static_cast<std::uint8_t>(c);
  if (b >= 0x80) return true;
  if (b <= 0x20 || b == 0x7F) return false;
  for (char bad : std::string_view("\"*+,./:;<=>?[\\]|"))
    if (c == bad) return false;
  return true;
}

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

// The 11-character field form of a name or mask: 8 for the name, 3 for the extension.
std::array<char, 11> Fields(std::string_view text) {
  std::array<char, 11> fields;
  fields.fill(' ');
  const std::size_t dot = text.find('.');
  const std::string_view parts[2] = {text.substr(0, dot), dot == std::string_view::npos
                                                              ? std::string_view()
                                                              : text.substr(dot + 1)};
  const std::size_t start[2] = {0, 8}, width[2] = {8, 3};
  for (int p = 0; p < 2; ++p) {
    std::size_t k = 0;
    for (char c : parts[p]) {
      // Characters beyond the field's width are dropped, and a second dot ends the extension:
      // "a.b.c" gives A and B.
      if (k == width[p] || c == '.') break;
      if (c == '*') {
        for (; k < width[p]; ++k) fields[start[p] + k] = '?';
        break;
      }
      fields[start[p] + k++] = Fold(c);
    }
  }
  return fields;
}

}  // namespace

// For "read.*" the shortened mask "read" accepts the bare name, and the full mask accepts
// "read.me".
bool LongNameMatches(std::string_view maskUtf8, std::string_view nameUtf8) {
  if (maskUtf8.size() >= 2 && maskUtf8.substr(maskUtf8.size() - 2) == ".*" &&
      Glob(maskUtf8.substr(0, maskUtf8.size() - 2), nameUtf8))
    return true;
  return Glob(maskUtf8, nameUtf8);
}

// A name with two dots fails because the second one falls in the extension, where ShortNameChar
// refuses it.
bool IsValidShortName(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::string_view stem = name.substr(0, dot);
  if (stem.empty() || stem.size() > 8) return false;
  if (dot != std::string_view::npos) {
    const std::string_view ext = name.substr(dot + 1);
    if (ext.empty() || ext.size() > 3) return false;
    for (char c : ext)
      if (!ShortNameChar(c)) return false;
  }
  for (char c : stem)
    if (!ShortNameChar(c)) return false;
  return true;
}

bool ShortNameMatches(std::string_view mask, std::string_view name) {
  const auto pattern = Fields(mask);
  const auto fields = Fields(name);
  // A '?' also accepts padding, so "A?.TXT" fits A.TXT and AB.TXT, but not ABC.TXT, whose third
  // character meets a blank.
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (pattern[i] != '?' && pattern[i] != fields[i]) return false;
  return true;
}

}  // namespace zelt
