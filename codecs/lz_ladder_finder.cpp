// Farthest-first match search for large windows.
//
// Scanning the window nearest first, a candidate replaces the best one when it is at least as
// long, so every tie costs a full comparison. Visited farthest first, the same choice is "strictly
// longer replaces" (which one byte, the one at the best length, usually rules out) plus "a match
// reaching the end of the block replaces", which leaves the nearest of those. Each chain links
// its positions forward, from the oldest one still in the window.
#include "codecs/lz_finders.h"

namespace zelt::lz {
namespace {

constexpr int kShift = 32 - LadderFinder::kBucketBits;
constexpr std::size_t kRungLength[LadderFinder::kRungs] = {4, 8, 16, 32};

unsigned TripleBucket(const std::uint8_t* p) {
  const std::uint32_t three = p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
  return (three * 0x9E3779B1u) >> kShift;
}
unsigned QuadBucket(const std::uint8_t* p) { return (Load32(p) * 0x9E3779B1u) >> kShift; }
std::uint32_t Wide8(const std::uint8_t* p) {
  return static_cast<std::uint32_t>((Load64(p) * 0x9E3779B97F4A7C15ull) >> 32);
}
std::uint32_t Combine(std::uint32_t a, std::uint32_t b) {
  const std::uint64_t both = (static_cast<std::uint64_t>(a) << 32) | b;
  return static_cast<std::uint32_t>((both * 0xD6E8FEB86659FD93ull) >> 32);
}

int RungFor(std::size_t length) {
  if (length >= 32) return 3;
  if (length >= 16) return 2;
  if (length >= 8) return 1;
  return 0;
}

}  // namespace

void LadderFinder::Reset(const std::uint8_t* block, std::size_t n, std::size_t window) {
  block_ = block;
  n_ = n;
  window_ = window;
  inserted_ = 0;
  if (n >= 8) {
    for (std::size_t q = 0; q + 8 <= n; ++q) wide_[0][q] = Wide8(block + q);
  }
  for (int level = 1; level < 3; ++level) {
    const std::size_t half = kRungLength[level];  // 8, 16: the wider prefix is two of these
    const std::size_t length = 2 * half;
    if (n < length) break;
    for (std::size_t q = 0; q + length <= n; ++q) {
      wide_[level][q] = Combine(wide_[level - 1][q], wide_[level - 1][q + half]);
    }
  }
}

void LadderFinder::InsertUpTo(std::size_t p) {
  // Heads are never cleared between blocks: an entry is this block's own only when it lies
  // before the position being inserted and its prefix falls into the same bucket (same pair).
  for (; inserted_ < p; ++inserted_) {
    const std::size_t q = inserted_;
    const std::uint8_t* at = block_ + q;
    const std::uint16_t position = static_cast<std::uint16_t>(q);
    {
      const unsigned key = PairKey(at);
      PairHead& head = pairs_[key];
      if (head.newest < q && PairKey(block_ + head.newest) == key) {
        pairNext_[head.newest] = position;
      } else {
        head.oldest = position;
      }
      head.newest = position;
      pairNext_[q] = kNone;
    }
    const std::size_t left = n_ - q;
    if (left < 3) continue;
    {
      const unsigned bucket = TripleBucket(at);
      const std::uint16_t newest = triple_.newest[bucket];
      if (newest < q && TripleBucket(block_ + newest) == bucket) {
        tripleNext_[newest] = position;
      } else {
        triple_.oldest[bucket] = position;
      }
      triple_.newest[bucket] = position;
      tripleNext_[q] = kNone;
    }
    if (left < 4) continue;
    {
      const unsigned bucket = QuadBucket(at);
      Heads& heads = rung_[0];
      const std::uint16_t newest = heads.newest[bucket];
      if (newest < q && QuadBucket(block_ + newest) == bucket) {
        rungNext_[0][newest] = position;
      } else {
        heads.oldest[bucket] = position;
      }
      heads.newest[bucket] = position;
      rungNext_[0][q] = kNone;
    }
    for (int rung = 1; rung < kRungs; ++rung) {
      if (left < kRungLength[rung]) break;
      const std::uint32_t* wide = wide_[rung - 1];
      const unsigned bucket = wide[q] >> kShift;
      Heads& heads = rung_[rung];
      const std::uint16_t newest = heads.newest[bucket];
      if (newest < q && (wide[newest] >> kShift) == bucket) {
        rungNext_[rung][newest] = position;
      }
      heads.newest[bucket] = position;
      rungNext_[rung][q] = kNone;
    }
  }
}

std::uint16_t LadderFinder::OldestPair(unsigned key, std::size_t p, std::size_t lowest) {
  PairHead& head = pairs_[key];
  if (!(head.newest < p && PairKey(block_ + head.newest) == key)) return kNone;
  std::uint16_t q = head.oldest;
  // Drop what has left the window; the last entry stays even when it is old, so that the chain
  // can grow from it again.
  while (q < lowest) {
    const std::uint16_t next = pairNext_[q];
    if (next == kNone) {
      head.oldest = q;
      return kNone;
    }
    q = next;
  }
  head.oldest = q;
  return q;
}

std::uint16_t LadderFinder::OldestHashed(Heads& heads, const std::uint16_t* next,
                                         unsigned bucket, std::size_t lowest,
                                         std::size_t length, std::size_t p) {
  const std::uint16_t newest = heads.newest[bucket];
  if (newest >= p) return kNone;
  const std::uint8_t* latest = block_ + newest;
  if ((length == 3 ? TripleBucket(latest) : QuadBucket(latest)) != bucket) return kNone;
  std::uint16_t q = heads.oldest[bucket];
  while (q < lowest) {
    const std::uint16_t following = next[q];
    if (following == kNone) {
      heads.oldest[bucket] = q;
      return kNone;
    }
    q = following;
  }
  heads.oldest[bucket] = q;
  // The bucket may hold other prefixes too: the first entry with this one is the farthest.
  const std::uint8_t* here = block_ + p;
  for (; q != kNone; q = next[q]) {
    const std::uint8_t* there = block_ + q;
    if (there[0] == here[0] && there[1] == here[1] && there[2] == here[2] &&
        (length == 3 || there[3] == here[3])) {
      return q;
    }
  }
  return kNone;
}

// Two or three bytes left: the whole pair chain, farthest first.
Match LadderFinder::FarthestShort(std::size_t p, std::size_t left, std::size_t lowest) {
  const std::uint8_t* here = block_ + p;
  std::size_t best = 0;
  std::size_t bestAt = 0;
  for (std::uint16_t q = OldestPair(PairKey(here), p, lowest); q != kNone; q = pairNext_[q]) {
    const std::size_t m = CommonLength(block_ + q, here, 2, left);
    if (m > best || m == left) {
      best = m;
      bestAt = q;
    }
  }
  if (best == 0) return {};
  return {best, p - bestAt};
}

Match LadderFinder::Find(std::size_t p) {
  const std::size_t left = n_ - p;
  const std::size_t lowest = p > window_ ? p - window_ : 0;
  if (left < 4) return FarthestShort(p, left, lowest);
  const std::uint8_t* here = block_ + p;
  std::uint16_t start =
      OldestHashed(rung_[0], rungNext_[0], QuadBucket(here), lowest, 4, p);
  if (start == kNone) {
    // No candidate shares four bytes, so every one is exactly as long as its shared prefix.
    const std::uint16_t triple =
        OldestHashed(triple_, tripleNext_, TripleBucket(here), lowest, 3, p);
    if (triple != kNone) return {3, p - triple};
    const std::uint16_t pair = OldestPair(PairKey(here), p, lowest);
    if (pair != kNone) return {2, p - pair};
    return {};
  }
  std::size_t bestAt = start;
  std::size_t best = CommonLength(block_ + start, here, 4, left);
  int rung = RungFor(best);
  std::uint16_t q = rungNext_[rung][bestAt];
  while (q != kNone) {
    const std::uint8_t* there = block_ + q;
    if (best < left) {
      // Rung chains are hashed: a candidate is compared from its first byte.
      if (there[best] == here[best]) {
        const std::size_t m = CommonLength(there, here, 0, left);
        if (m > best) {
          best = m;
          bestAt = q;
          const int higher = RungFor(best);
          if (higher != rung) {
            rung = higher;
            q = rungNext_[rung][bestAt];
            continue;
          }
        }
      }
    } else if (there[left - 1] == here[left - 1] && CommonLength(there, here, 0, left) == left) {
      bestAt = q;  // of the matches reaching the end, the nearest
    }
    q = rungNext_[rung][q];
  }
  return {best, p - bestAt};
}

}  // namespace zelt::lz
