// The two match finders of the LZ encoder. Both give exactly the match of the plain backward
// scan of the window: the nearest candidate that reaches the end of the block, otherwise the
// longest one and, among equally long ones, the farthest. Both index the whole block before the
// parse starts; a search at p looks only at positions before p.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codecs/limits.h"
#include "codecs/lz_match.h"

namespace zelt::lz {

inline constexpr std::uint16_t kNone = 0xFFFF;

// For small windows: the positions of each byte pair chained nearest first, built for the whole
// block before the parse. The table of chain heads has an entry for every pair, so a chain holds
// only positions of its own pair; it is all 0 between blocks. The chains number the positions
// from 1 (position q is number q + 1), so that 0 ends every chain and a search stops at the
// first number not above its window's start.
struct PairChains {
  PairChains() { std::memset(head, 0, sizeof head); }
  // link[c] is the number of the nearest earlier position with the same pair as the one
  // numbered c, or 0; skip[c] is link[link[c]], so that a search can follow two links at a time
  // (link[0] stays 0).
  void Build(const std::uint8_t* block, std::size_t n) {
    std::size_t q = 0;
    if (std::endian::native == std::endian::little) {
      // Four pairs from one 8-byte load.
      for (; q + 8 <= n; q += 4) {
        const std::uint64_t bytes = Load64(block + q);
        for (std::size_t j = 0; j < 4; ++j) {
          std::uint16_t& h = head[static_cast<unsigned>(bytes >> (8 * j)) & 0xFFFFu];
          link[q + j + 1] = h;
          skip[q + j + 1] = link[h];
          h = static_cast<std::uint16_t>(q + j + 1);
        }
      }
    }
    for (; q + 1 < n; ++q) {
      std::uint16_t& h = head[PairKey(block + q)];
      link[q + 1] = h;
      skip[q + 1] = link[h];
      h = static_cast<std::uint16_t>(q + 1);
    }
    // The parse needs only `link` and `skip`: the heads are cleared for the next block now, the
    // whole table for a large block, else just the entries of the block's pairs.
    if (n >= 4096) {
      std::memset(head, 0, sizeof head);
    } else {
      for (q = 0; q + 1 < n; ++q) head[PairKey(block + q)] = 0;
    }
  }
  // has[p] is 1 when p has a candidate in the window, else 0 (MarkCandidates). The last
  // position never has one; from it on the map holds 1s, a stop for a search along it.
  void MarkCandidates(std::size_t n, std::uint32_t window) {
    const std::size_t last = n - 1;
    // The nearest candidate is c - 1, c = link[p + 1], and lies in the window when c is not 0
    // and p - c, its distance less one, is below the window. Everything fits 16 bits, so that
    // the loop works on eight positions at a time.
    const std::uint16_t w = static_cast<std::uint16_t>(window);
    for (std::size_t p = 0; p < last; ++p) {
      const std::uint16_t c = link[p + 1];
      has[p] = (c != 0) & (static_cast<std::uint16_t>(static_cast<std::uint16_t>(p) - c) < w);
    }
    std::memset(has + last, 1, 8);
  }
  std::uint16_t head[65536];
  std::uint16_t link[kMaxCodecBlock + 1] = {};
  std::uint16_t skip[kMaxCodecBlock + 1] = {};
  std::uint8_t has[kMaxCodecBlock + 8];
};

// The number of bytes equal to `b` from `here` on, at most `limit`.
inline std::size_t RunLength(const std::uint8_t* here, std::uint8_t b, std::size_t limit) {
  std::size_t m = 0;
  if (std::endian::native == std::endian::little) {
    const std::uint64_t pattern = 0x0101010101010101u * b;
    for (; m + 8 <= limit; m += 8) {
      const std::uint64_t x = Load64(here + m) ^ pattern;
      if (x != 0) return m + static_cast<std::size_t>(std::countr_zero(x) >> 3);
    }
  }
  while (m < limit && here[m] == b) ++m;
  return m;
}

// The first position of the run of `b` that ends at q (block[q] == b), not below `lowest`.
inline std::size_t RunStart(const std::uint8_t* block, std::size_t q, std::uint8_t b,
                            std::size_t lowest) {
  std::size_t s = q;
  if (std::endian::native == std::endian::little) {
    const std::uint64_t pattern = 0x0101010101010101u * b;
    for (; s >= lowest + 8; s -= 8) {
      const std::uint64_t x = Load64(block + s - 8) ^ pattern;
      if (x != 0) return s - static_cast<std::size_t>(std::countl_zero(x) >> 3);
    }
  }
  while (s > lowest && block[s - 1] == b) --s;
  return s;
}

// The search goes into the parse loop that calls it; the rarer search over runs is kept out of
// both, whose registers it would otherwise crowd.
#if defined(__GNUC__)
#define ZELT_SEARCH_INLINE [[gnu::always_inline]]
#define ZELT_NOINLINE [[gnu::noinline]]
#else
#define ZELT_SEARCH_INLINE
#define ZELT_NOINLINE
#endif

// The match at p when the eight bytes from p are one byte b repeated: every candidate then lies
// in a run of b, and the candidates of one run are weighed together instead of one by one. With
// R the run of b at p (at most the bytes left) and e the end of a candidate's run, a candidate q
// matches e - q bytes when e - q < R, exactly R when e - q > R (all the bytes left when R
// reaches the end of the block), and R plus the match of the bytes after both runs when
// e - q == R. `lowest` is the first position of the window, c the number of p's nearest
// candidate.
ZELT_NOINLINE inline Match FindInRuns(const PairChains& chains, const std::uint8_t* block,
                                      std::size_t n, std::size_t lowest, std::size_t p,
                                      std::size_t c) {
  const std::uint8_t b = block[p];
  const std::size_t left = n - p;
  const std::size_t run = RunLength(block + p, b, left);
  std::size_t best = 0;
  std::size_t bestAt = 0;
  do {
    // q is the nearest candidate of its run and the candidates of the run are [low, q]. The run
    // ends at q + 2, unless it goes on into the run at p.
    const std::size_t q = c - 1;
    const std::size_t end = q + 1 == p ? p + run : q + 2;
    const std::size_t low = chains.link[c] == q ? RunStart(block, q, b, lowest) : q;
    if (end - low >= run) {
      // The nearest candidate that matches at least R bytes.
      const std::size_t atRun = end - run < q ? end - run : q;
      if (run == left) return {left, p - atRun};
      bool longer = false;
      if (atRun == end - run) {
        const std::size_t m = CommonLength(block + atRun, block + p, run, left);
        if (m == left) return {m, p - atRun};
        if (m > run) {
          longer = true;
          if (m >= best) {
            best = m;
            bestAt = atRun;
          }
        }
      }
      // Otherwise R bytes, and the farthest candidate of the run has them.
      if (!longer && run >= best) {
        best = run;
        bestAt = low;
      }
    } else if (end - low >= best) {
      // Every candidate matches its own run; the farthest is the longest.
      best = end - low;
      bestAt = low;
    }
    c = chains.link[low + 1];
  } while (c > lowest);
  return {best, p - bestAt};
}

// The match at p (at least two bytes left).
ZELT_SEARCH_INLINE inline Match FindNearest(const PairChains& chains, const std::uint8_t* block,
                                            std::size_t n, std::size_t window, std::size_t p) {
  // The window is [lowest, p): its candidates are exactly the numbers above `lowest`.
  const std::size_t lowest = p > window ? p - window : 0;
  std::size_t c = chains.link[p + 1];
  if (c <= lowest) return {};
  const std::uint8_t* here = block + p;
  const std::size_t left = n - p;
  if (left > 8 && std::endian::native == std::endian::little) {
    // Each candidate q = c - 1 is scored as (length << 16) - c: the largest score is the
    // longest candidate and, among equally long ones, the farthest, as in the backward scan.
    // Lengths below 8 come from one 8-byte comparison; no candidate that short can reach the
    // end of the block, which is more than 8 bytes away.
    const std::uint64_t ahead = Load64(here);
    if (ahead == 0x0101010101010101u * here[0]) {
      return FindInRuns(chains, block, n, lowest, p, c);
    }
    std::uint32_t best = 0;
    const auto weigh = [&](std::size_t m, std::size_t c) {
      const std::uint32_t score = static_cast<std::uint32_t>((m << 16) - c);
      best = score > best ? score : best;
    };
    // Weighs candidate number c; true when it reaches the end of the block, which ends the
    // search with it. A candidate of 8 or more bytes that is shorter than the best cannot win:
    // one byte, the one at the best length, usually rules it out. Such a candidate cannot reach
    // the end of the block either, as the best does not.
    const auto reachesEnd = [&](std::size_t c) {
      const std::uint8_t* there = block + (c - 1);
      const std::uint64_t difference = Load64(there) ^ ahead;
      if (difference == 0) [[unlikely]] {
        const std::size_t bestLength = (best + 0xFFFF) >> 16;
        if (bestLength > 8 && there[bestLength - 1] != here[bestLength - 1]) return false;
        const std::size_t full = CommonLength(there, here, 8, left);
        if (full == left) return true;
        weigh(full, c);
      } else {
        weigh(static_cast<std::size_t>(std::countr_zero(difference) >> 3), c);
      }
      return false;
    };
    // The chain is walked two candidates at a time, c and the next one d, each following `skip`,
    // so that the two loads of the next step do not wait for each other, nor the first d for c.
    // When d is past the window, c is weighed a second time, which changes nothing; the choice
    // is made with a mask, not a condition, so that it costs no branch.
    std::size_t d = chains.skip[p + 1];
    do {
      if (reachesEnd(c)) return {left, p + 1 - c};
      const std::size_t inWindow = 0 - static_cast<std::size_t>(d > lowest);
      const std::size_t e = c ^ ((c ^ d) & inWindow);
      if (reachesEnd(e)) return {left, p + 1 - e};
      c = chains.skip[c];
      d = chains.skip[d];
    } while (c > lowest);
    const std::size_t length = (best + 0xFFFF) >> 16;
    return {length, p + 1 - ((length << 16) - best)};
  }
  std::size_t best = 0;
  std::size_t bestAt = 0;
  for (; c > lowest; c = chains.link[c]) {
    const std::size_t q = c - 1;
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
