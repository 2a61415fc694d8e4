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

struct Unsigned128 {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
};

std::uint64_t Magnitude(std::int64_t v) {
  return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

Unsigned128 Multiply(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
  const std::uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
  const std::uint64_t lowLow = aLow * bLow, lowHigh = aLow * bHigh;
  const std::uint64_t highLow = aHigh * bLow, highHigh = aHigh * bHigh;
  const std::uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFFu) + (highLow & 0xFFFFFFFFu);
  return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
          (middle << 32) | (lowLow & 0xFFFFFFFFu)};
}

// Long division, one bit at a time: the figures are redrawn a few times a second at most.
Unsigned128 Divide(Unsigned128 n, std::uint64_t d, std::uint64_t& remainder) {
  Unsigned128 q;
  remainder = 0;
  for (int bit = 127; bit >= 0; --bit) {
    const bool carry = (remainder >> 63) != 0;
    const std::uint64_t next = bit >= 64 ? (n.high >> (bit - 64)) & 1u : (n.low >> bit) & 1u;
    remainder = (remainder << 1) | next;
    q.high = (q.high << 1) | (q.low >> 63);
    q.low <<= 1;
    if (carry || remainder >= d) {
      remainder -= d;
      q.low |= 1u;
    }
  }
  return q;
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
  // On magnitudes, in 128 bits kept as two 64-bit halves (no host needs a wider type for it).
  const bool negative = ((a < 0) != (b < 0)) != (c < 0);
  const Unsigned128 product = Multiply(Magnitude(a), Magnitude(b));
  std::uint64_t remainder = 0;
  Unsigned128 quotient = Divide(product, Magnitude(c), remainder);
  constexpr std::uint64_t kHigh = std::numeric_limits<std::int64_t>::max();
  if (!negative)
    return static_cast<std::int64_t>(quotient.high != 0 || quotient.low > kHigh ? kHigh
                                                                                : quotient.low);
  // Floor, not truncation: a negative quotient with a remainder goes one further down.
  if (remainder != 0 && ++quotient.low == 0) ++quotient.high;
  if (quotient.high != 0 || quotient.low > kHigh + 1)
    return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(0 - quotient.low);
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
