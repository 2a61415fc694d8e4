// The texts of the size lines and the figures in them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zelt {

// kB as shown everywhere: (bytes + 1023) >> 10 on the unsigned 32-bit pattern.
std::uint32_t KiloBytes(std::int32_t bytes);
// floor(a * b / c) with a 64-bit product; 0 when a is 0; bounded when c is 0 or the result
// would not fit.
std::int32_t ScaleEstimate(std::int32_t a, std::int32_t b, std::int32_t c);

// kB(first) in 7, " kB", the arrow right-aligned in 5, kB(second) in 7, " kB": 25 characters.
std::string SizesText(std::int32_t first, std::string_view arrow, std::int32_t second);
// "Jeszcze ", kB(bytes) in 7, " kB".
std::string RemainingText(std::int32_t bytes);
// The whole status line: the sizes, 20 blanks and the remaining figure (63 characters).
std::string StatusLineText(std::int32_t first, std::string_view arrow, std::int32_t second,
                           std::int32_t remaining);

}  // namespace zelt
