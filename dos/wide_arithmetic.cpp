// The 64-bit helpers that the compiler calls on a 32-bit target: division, remainder and bit
// counts of 64-bit numbers, by long division one bit at a time (the programs divide 64-bit
// numbers only for their figures, never in a loop over data).
#include <cstdint>

extern "C" {

std::uint64_t __udivmoddi4(std::uint64_t n, std::uint64_t d, std::uint64_t* remainder) {
  std::uint64_t q = 0, r = 0;
  if (d == 0) {
    // As the processor would: there is no quotient. The programs never divide by 0.
    __builtin_trap();
  }
  if (n < d) {
    r = n;
  } else if ((d >> 32) == 0 && (n >> 32) == 0) {
    q = static_cast<std::uint32_t>(n) / static_cast<std::uint32_t>(d);
    r = static_cast<std::uint32_t>(n) % static_cast<std::uint32_t>(d);
  } else {
    for (int bit = 63; bit >= 0; --bit) {
      r = (r << 1) | ((n >> bit) & 1u);
      if (r >= d) {
        r -= d;
        q |= std::uint64_t{1} << bit;
      }
    }
  }
  if (remainder != nullptr) *remainder = r;
  return q;
}

std::uint64_t __udivdi3(std::uint64_t n, std::uint64_t d) { return __udivmoddi4(n, d, nullptr); }

std::uint64_t __umoddi3(std::uint64_t n, std::uint64_t d) {
  std::uint64_t r;
  __udivmoddi4(n, d, &r);
  return r;
}

std::int64_t __divmoddi4(std::int64_t n, std::int64_t d, std::int64_t* remainder) {
  const bool negativeN = n < 0, negativeD = d < 0;
  const std::uint64_t un = negativeN ? 0 - static_cast<std::uint64_t>(n) : n;
  const std::uint64_t ud = negativeD ? 0 - static_cast<std::uint64_t>(d) : d;
  std::uint64_t r;
  std::uint64_t q = __udivmoddi4(un, ud, &r);
  // Truncation toward zero, the remainder with the sign of the dividend.
  if (negativeN != negativeD) q = 0 - q;
  if (negativeN) r = 0 - r;
  if (remainder != nullptr) *remainder = static_cast<std::int64_t>(r);
  return static_cast<std::int64_t>(q);
}

std::int64_t __divdi3(std::int64_t n, std::int64_t d) { return __divmoddi4(n, d, nullptr); }

std::int64_t __moddi3(std::int64_t n, std::int64_t d) {
  std::int64_t r;
  __divmoddi4(n, d, &r);
  return r;
}

int __ctzdi2(std::uint64_t v) {
  const auto low = static_cast<std::uint32_t>(v);
  return low != 0 ? __builtin_ctz(low) : 32 + __builtin_ctz(static_cast<std::uint32_t>(v >> 32));
}

int __clzdi2(std::uint64_t v) {
  const auto high = static_cast<std::uint32_t>(v >> 32);
  return high != 0 ? __builtin_clz(high) : 32 + __builtin_clz(static_cast<std::uint32_t>(v));
}

}  // extern "C"
