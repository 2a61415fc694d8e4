// The SelectionList: the command line's words, each followed by one blank; a word ending with
// the exclusion mark (code 24) is an exclusion given with /x.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace zelt {

constexpr char kExclusionMark = '\x18';

// Copies the characters from `position` up to the next blank into `token`, with the blanks that
// stood inside the argument given back, and moves `position` past that blank. `position` starts
// at 0; the scan ends when it reaches the list's length.
void NextToken(std::string_view list, std::size_t& position, std::string& token);

}  // namespace zelt
