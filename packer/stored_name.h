// The form in which names are stored: no drive, no leading backslash, no leading ".\" pairs.
#pragma once
#include <string>
#include <string_view>

namespace zelt {

std::string StoredName(std::string_view name);

}  // namespace zelt
