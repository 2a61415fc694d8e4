// The two match finders of the LZ encoder. Both give exactly the match of the plain backward
// scan of the window: the nearest candidate that reaches the end of the block, otherwise the
// longest one and, among equally long ones, the farthest. Both index the whole block before the
// parse starts; a search at p looks only at positions before p.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codecs/limits.h"
#include "codecs/lz_match.h"

namespace zelt::lz {

inline constexpr std::uint16_t kNone = 0xFFFF;

// For small windows: the positions of each byte pair chained nearest first, built for the whole
// block before the parse. The table of chain heads has an entry for every pair, so a chain holds
// only positions of its own pair; it is all kNone between blocks.
struct PairChains {
  PairChains() { std::memset(head, 0xFF, sizeof head); }
  // previous[q] is the nearest earlier position with the same pair as q, or kNone.
  void Build(const std::uint8_t* block, std::size_t n) {
    std::size_t q = 0;
    if (std::endian::native == std::endian::little) {
      // Four pairs from one 8-byte load.
      for (; q + 8 <= n; q += 4) {
        const std::uint64_t bytes = Load64(block + q);
        for (std::size_t j = 0; j < 4; ++j) {
          std::uint16_t& h = head[static_cast<unsigned>(bytes >> (8 * j)) & 0xFFFFu];
          previous[q + j] = h;
          h = static_cast<std::uint16_t>(q + j);
        }
      }
    }
    for (; q + 1 < n; ++q) {
      std::uint16_t& h = head[PairKey(block + q)];
      previous[q] = h;
      h = static_cast<std::uint16_t>(q);
    }
    // The parse needs only `previous`: the heads are cleared for the next block now, the
    // whole table for a large block, else just the entries of the block's pairs.
    if (n >= 4096) {
      std::memset(head, 0xFF, sizeof head);
    } else {
      for (q = 0; q + 1 < n; ++q) head[PairKey(block + q)] = kNone;
    }
  }
  // has[p] is 1 when p has a candidate in the window, else 0 (MarkCandidates). The last
  // position never has one; from it on the map holds 1s, a stop for a search along it.
  void MarkCandidates(std::size_t n, std::uint32_t window) {
    const std::size_t last = n - 1;
    // kNone wraps to a distance beyond every window.
    for (std::size_t p = 0; p < last; ++p)
      has[p] = static_cast<std::uint32_t>(p) - previous[p] - 1u < window;
    std::memset(has + last, 1, 8);
  }
  std::uint16_t head[65536];
  std::uint16_t previous[kMaxCodecBlock];
  std::uint8_t has[kMaxCodecBlock + 8];
};

// The match at p (at least two bytes left).
inline Match FindNearest(const PairChains& chains, const std::uint8_t* block, std::size_t n,
                         std::size_t window, std::size_t p) {
  std::size_t q = chains.previous[p];
  // p - q - 1 < window holds exactly for the positions q in [p - window, p); kNone, above every
  // position, wraps to a huge value and ends the chain as well.
  if (p - q - 1 >= window) return {};
  const std::uint8_t* here = block + p;
  const std::size_t left = n - p;
  if (left > 8 && std::endian::native == std::endian::little) {
    // Each candidate is scored as (length << 11) | distance, distance < 2048: the largest score
    // is the longest candidate and, among equally long ones, the farthest, as in the backward
    // scan. Lengths below 8 come from one 8-byte comparison; no candidate that short can reach
    // the end of the block, which is more than 8 bytes away.
    const std::uint64_t ahead = Load64(here);
    std::uint32_t best = 0;
    do {
      const std::uint8_t* there = block + q;
      unsigned m = static_cast<unsigned>(std::countr_zero(Load64(there) ^ ahead)) >> 3;
      if (m == 8) [[unlikely]] {
        // A candidate shorter than the best cannot win: one byte, the one at the best length,
        // usually rules it out. Such a candidate cannot reach the end of the block either, as
        // the best does not.
        const std::size_t bestLength = best >> 11;
        if (bestLength > 8 && there[bestLength - 1] != here[bestLength - 1]) {
          q = chains.previous[q];
          continue;
        }
        const std::size_t full = CommonLength(there, here, 8, left);
        if (full == left) return {full, p - q};
        m = static_cast<unsigned>(full);
      }
      const std::uint32_t score = (m << 11) | static_cast<std::uint32_t>(p - q);
      best = score > best ? score : best;
      q = chains.previous[q];
    } while (p - q - 1 < window);
    return {best >> 11, best & 2047u};
  }
  std::size_t best = 0;
  std::size_t bestAt = 0;
  for (; p - q - 1 < window; q = chains.previous[q]) {
    const std::uint8_t* there = block + q;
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
  std::uint16_t pairNext_[kMaxCodecBlock];
  std::uint16_t tripleNext_[kMaxCodecBlock];
  std::uint16_t quadNext_[kMaxCodecBlock];
  // Maximal runs of 4 or more equal bytes, [start, end), chained per byte value, oldest first.
  static constexpr std::size_t kMaxRuns = kMaxCodecBlock / 4;
  std::uint16_t runHead_[256];
  std::uint16_t runNext_[kMaxRuns];
  std::uint16_t runStart_[kMaxRuns];
  std::uint16_t runEnd_[kMaxRuns];
};

}  // namespace zelt::lz
