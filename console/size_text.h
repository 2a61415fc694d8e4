// The texts of the size lines and the figures in them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zelt {

// kB as shown everywhere: (bytes + 1023) >> 10, rounded up; a negative figure shows as 0.
std::uint64_t KiloBytes(std::int64_t bytes);
// floor(a * b / c) with a 128-bit product; 0 when a is 0; a when c is 0; held at the 64-bit
// range when the result would not fit.
std::int64_t ScaleEstimate(std::int64_t a, std::int64_t b, std::int64_t c);

// kB(first) in 7, " kB", the arrow right-aligned in 5, kB(second) in 7, " kB": 25 characters.
// A figure of more than 7 digits widens its field instead of being cut.
std::string SizesText(std::int64_t first, std::string_view arrow, std::int64_t second);
// "Jeszcze ", kB(bytes) in 7, " kB".
std::string RemainingText(std::int64_t bytes);
// The whole status line: the sizes, 20 blanks and the remaining figure (63 characters).
std::string StatusLineText(std::int64_t first, std::string_view arrow, std::int64_t second,
                           std::int64_t remaining);

}  // namespace zelt
