// Shared pieces of the LZ match finders.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zelt::lz {

struct Match {
  std::size_t length = 0;  // 0: no candidate
  std::size_t distance = 0;
};

inline std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline std::uint32_t Load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline unsigned PairKey(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

// Number of equal bytes of a[from..) and b[from..), at most `limit`; b + limit must lie within
// the block, and a < b.
inline std::size_t CommonLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t from,
                                std::size_t limit) {
  std::size_t m = from;
  while (std::endian::native == std::endian::little && m + 8 <= limit) {
    const std::uint64_t x = Load64(a + m) ^ Load64(b + m);
    if (x != 0) return m + static_cast<std::size_t>(std::countr_zero(x) >> 3);
    m += 8;
  }
  while (m < limit && a[m] == b[m]) ++m;
  return m;
}

}  // namespace zelt::lz
