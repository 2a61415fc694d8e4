#include "console/size_text.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>


namespace zelt {
namespace {

std::string RightAligned(std::string_view text, std::size_t width) {
  std::string out;
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out += text;
  return out;
}

std::string KiloBytesField(std::int64_t bytes) {
  return RightAligned(std::to_string(KiloBytes(bytes)), 7) + " kB";
}

}  // namespace

std::uint64_t KiloBytes(std::int64_t bytes) {
  if (bytes <= 0) return 0;
  return (static_cast<std::uint64_t>(bytes) + 1023u) >> 10;
}

std::int64_t ScaleEstimate(std::int64_t a, std::int64_t b, std::int64_t c) {
  if (a == 0) return 0;
  // Nothing measured yet to scale by: the figure so far is the best estimate.
  if (c == 0) return a;
  __extension__ using Wide = __int128;  // the product of two 64-bit counts
  const Wide product = Wide{a} * b;
  Wide quotient = product / c;
  if (product % c != 0 && (product < 0) != (c < 0)) --quotient;  // floor, not truncation
  constexpr Wide kLow = std::numeric_limits<std::int64_t>::min();
  constexpr Wide kHigh = std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(std::clamp(quotient, kLow, kHigh));
}

std::string SizesText(std::int64_t first, std::string_view arrow, std::int64_t second) {
  return KiloBytesField(first) + RightAligned(arrow, 5) + KiloBytesField(second);
}

std::string RemainingText(std::int64_t bytes) { return "Jeszcze " + KiloBytesField(bytes); }

std::string StatusLineText(std::int64_t first, std::string_view arrow, std::int64_t second,
                           std::int64_t remaining) {
  return SizesText(first, arrow, second) + std::string(20, ' ') + RemainingText(remaining);
}

}  // namespace zelt
