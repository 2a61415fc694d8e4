#include "select/entry_select.h"

#include <string>

#include "fs/path_parts.h"
#include "fs/text_format.h"
#include "select/command_settings.h"
#include "select/selection_list.h"

namespace zelt {
namespace {

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

}  // namespace

// Stored names are compared with ASCII folding on every host, so lower-case masks still select
// the upper-case names of archives made on DOS.
bool EntrySelected(std::string_view upperName) {
  bool selected = false;
  std::size_t position = 0;
  std::string word;
  while (position < settings.selection.size()) {
    NextToken(settings.selection, position, word);
    const bool exclusion = !word.empty() && word.back() == kExclusionMark;
    if (exclusion) word.pop_back();
    if (MaskMatchesEntry(UpperCopy(word), upperName)) selected = !exclusion;
  }
  return selected;
}

bool MaskMatchesEntry(std::string_view upperMask, std::string_view upperName) {
  std::string_view m = upperMask;
  if (m.starts_with('.')) m.remove_prefix(1);
  if (m.starts_with('\\')) m.remove_prefix(1);
  if (m.empty()) return true;

  std::string directory = DirPart(m);
  if (directory.size() >= 2 && directory.ends_with("*\\")) {
    directory.resize(directory.size() - 2);
    const std::string shortened = directory + NamePart(m);
    return (upperName.starts_with(directory) &&
            WildcardMatch(NamePart(shortened), NamePart(upperName))) ||
           upperName.starts_with(shortened);
  }
  if (WildcardMatch(m, upperName)) return true;
  return upperName.starts_with(m) &&
         (m.ends_with('\\') || (upperName.size() > m.size() && upperName[m.size()] == '\\'));
}

// One pass, no backtracking: '*' stops at a '.', neither '*' nor '?' crosses a '\', '?' matches
// nothing before a dot, and a '.' in the mask also matches the end of a name.
bool WildcardMatch(std::string_view mask, std::string_view name) {
  std::size_t n = 0;
  for (const char c : mask) {
    if (c == '?') {
      if (n == name.size() || name[n] == '.') continue;
      if (name[n] == '\\') return false;
      ++n;
    } else if (c == '*') {
      for (; n < name.size() && name[n] != '.'; ++n)
        if (name[n] == '\\') return false;
    } else if (n == name.size()) {
      if (c != '.') return false;
    } else {
      if (Fold(name[n]) != Fold(c)) return false;
      ++n;
    }
  }
  return n == name.size();
}

}  // namespace zelt
