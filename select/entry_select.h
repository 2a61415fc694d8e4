// Selection of stored entries by the masks of the command line.
#pragma once
#include <string_view>

namespace zelt {

bool EntrySelected(std::string_view upperName);  // walks settings.selection
bool MaskMatchesEntry(std::string_view upperMask, std::string_view upperName);
bool WildcardMatch(std::string_view mask, std::string_view name);

}  // namespace zelt
