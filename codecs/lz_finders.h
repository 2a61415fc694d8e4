// The two match finders of the LZ encoder. Both give exactly the match of the plain backward
// scan of the window: the nearest candidate that reaches the end of the block, otherwise the
// longest one and, among equally long ones, the farthest. Both index the whole block before the
// parse starts; a search at p looks only at positions before p.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codecs/lz_match.h"

namespace zelt::lz {

inline constexpr std::uint16_t kNone = 0xFFFF;
inline constexpr std::size_t kMaxBlock = 32768;

// For small windows: byte pairs hashed into a small table that stays in the first-level
// cache, each bucket chained nearest first and built for the whole block before the parse;
// entries of other pairs in a bucket are passed over.
struct PairChains {
  static constexpr int kBits = 12;
  static unsigned Bucket(unsigned key) { return (key * 0x9E3779B1u) >> (32 - kBits); }
  // previous[q] is the nearest earlier position in q's bucket, or kNone.
  void Build(const std::uint8_t* block, std::size_t n) {
    std::memset(head, 0xFF, sizeof head);
    for (std::size_t q = 0; q + 1 < n; ++q) {
      std::uint16_t& h = head[Bucket(PairKey(block + q))];
      previous[q] = h;
      h = static_cast<std::uint16_t>(q);
    }
  }
  std::uint16_t head[1u << kBits];
  std::uint16_t previous[kMaxBlock];
};

// The match at p (at least two bytes left).
inline Match FindNearest(const PairChains& chains, const std::uint8_t* block, std::size_t n,
                         std::size_t window, std::size_t p) {
  const std::size_t first = chains.previous[p];
  const std::uint8_t* here = block + p;
  const std::size_t left = n - p;
  const unsigned key = PairKey(here);
  const std::size_t lowest = p > window ? p - window : 0;
  std::size_t best = 0;
  std::size_t bestAt = 0;
  // Chains run to ever smaller positions and end at kNone, which is above every position.
  std::size_t q = first;
  if (left >= 8 && std::endian::native == std::endian::little) {
    // One comparison of eight bytes checks the pair and gives the length when it is below 8.
    const std::uint64_t ahead = Load64(here);
    for (; q < p && q >= lowest; q = chains.previous[q]) {
      const std::uint8_t* there = block + q;
      const std::uint64_t x = Load64(there) ^ ahead;
      if ((x & 0xFFFF) != 0) continue;  // another pair in the bucket
      const std::size_t m = x != 0 ? static_cast<std::size_t>(std::countr_zero(x) >> 3)
                                   : CommonLength(there, here, 8, left);
      if (m == left) return {m, p - q};
      if (m >= best) {
        best = m;
        bestAt = q;
      }
    }
    return {best, p - bestAt};
  }
  for (; q < p && q >= lowest; q = chains.previous[q]) {
    const std::uint8_t* there = block + q;
    if (PairKey(there) != key) continue;
    // Only a candidate that at least ties the best can replace it.
    if (best >= 2 && there[best - 1] != here[best - 1]) continue;
    const std::size_t m = CommonLength(there, here, 2, left);
    if (m == left) return {m, p - q};
    if (m >= best) {
      best = m;
      bestAt = q;
    }
  }
  return {best, p - bestAt};
}

// For large windows: candidates are visited farthest first, so that a candidate only has to be
// longer than the best one (which one byte, the one at the best length, usually rules out)
// instead of tying it. All chains are built for the whole block at once, each linking its
// positions forward from the oldest one; a search walks them from the oldest position still in
// the window and stops at p. The chain of 4-byte prefixes (hashed) holds the candidates of 4 or
// more bytes; when it has none in the window, every candidate is exactly as long as its prefix
// and the answer is the oldest 3-byte (hashed) or 2-byte (exact) occurrence. A prefix of four
// equal bytes is searched over the runs of that byte instead of the positions inside them: in
// each earlier run only its first position and the one whose run is exactly as long as the run
// at p can be longer than the best so far.
class ForwardFinder {
 public:
  static constexpr int kQuadBits = 15;
  static constexpr int kTripleBits = 14;

  void Reset(const std::uint8_t* block, std::size_t n, std::size_t window);
  Match Find(std::size_t p);  // at least two bytes left at p

 private:
  std::uint16_t Oldest(std::uint16_t& head, const std::uint16_t* next, std::size_t lowest) const;
  Match FarthestShort(std::size_t p, std::size_t left, std::size_t lowest);
  Match FarthestInRuns(std::size_t p, std::size_t left, std::size_t lowest);
  void FindRuns();

  const std::uint8_t* block_ = nullptr;
  std::size_t n_ = 0;
  std::size_t window_ = 0;
  std::uint16_t pairHead_[65536];
  std::uint16_t tripleHead_[1u << kTripleBits];
  std::uint16_t quadHead_[1u << kQuadBits];
  std::uint16_t pairNext_[kMaxBlock];
  std::uint16_t tripleNext_[kMaxBlock];
  std::uint16_t quadNext_[kMaxBlock];
  // Maximal runs of 4 or more equal bytes, [start, end), chained per byte value, oldest first.
  static constexpr std::size_t kMaxRuns = kMaxBlock / 4;
  std::uint16_t runHead_[256];
  std::uint16_t runNext_[kMaxRuns];
  std::uint16_t runStart_[kMaxRuns];
  std::uint16_t runEnd_[kMaxRuns];
};

}  // namespace zelt::lz
