// The texts of the size lines. `KiloBytes` and `ScaleEstimate` are declared in progress.h.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zelt {

// kB(first) in 7, " kB", the arrow right-aligned in 5, kB(second) in 7, " kB": 25 characters.
// A figure of more than 7 digits widens its field instead of being cut.
std::string SizesText(std::int64_t first, std::string_view arrow, std::int64_t second);
// "Jeszcze ", kB(bytes) in 7, " kB".
std::string RemainingText(std::int64_t bytes);
// The whole status line: the sizes, 20 blanks and the remaining figure (63 characters).
std::string StatusLineText(std::int64_t first, std::string_view arrow, std::int64_t second,
                           std::int64_t remaining);

}  // namespace zelt
