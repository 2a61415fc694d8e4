#include "console/size_text.h"

#include <cstdint>
#include <limits>
#include <string>

#include "console/progress.h"

namespace zelt {
namespace {

std::string RightAligned(std::string_view text, std::size_t width) {
  std::string out;
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out += text;
  return out;
}

std::string KiloBytesField(std::int32_t bytes) {
  return RightAligned(std::to_string(KiloBytes(bytes)), 7) + " kB";
}

}  // namespace

std::uint32_t KiloBytes(std::int32_t bytes) {
  // Unsigned arithmetic wraps, exactly like the 32-bit register the figure was defined on.
  return (static_cast<std::uint32_t>(bytes) + 1023u) >> 10;
}

std::int32_t ScaleEstimate(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (a == 0) return 0;
  // Nothing measured yet to scale by: the figure so far is the best estimate.
  if (c == 0) return a;
  const std::int64_t product = std::int64_t{a} * b;
  std::int64_t quotient = product / c;
  if (product % c != 0 && (product < 0) != (c < 0)) --quotient;  // floor, not truncation
  constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kHigh = std::numeric_limits<std::int32_t>::max();
  if (quotient > kHigh) return static_cast<std::int32_t>(kHigh);
  if (quotient < kLow) return static_cast<std::int32_t>(kLow);
  return static_cast<std::int32_t>(quotient);
}

std::string SizesText(std::int32_t first, std::string_view arrow, std::int32_t second) {
  return KiloBytesField(first) + RightAligned(arrow, 5) + KiloBytesField(second);
}

std::string RemainingText(std::int32_t bytes) { return "Jeszcze " + KiloBytesField(bytes); }

std::string StatusLineText(std::int32_t first, std::string_view arrow, std::int32_t second,
                           std::int32_t remaining) {
  return SizesText(first, arrow, second) + std::string(20, ' ') + RemainingText(remaining);
}

}  // namespace zelt
