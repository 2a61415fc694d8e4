// The two match finders of the LZ encoder. Both give exactly the match of the plain backward
// scan: the nearest candidate that reaches the end of the block, otherwise the longest one and,
// among equally long ones, the farthest. Positions are inserted in increasing order; every
// position before p must be inserted before the search at p.
#pragma once
#include <cstddef>
#include <cstdint>

#include "codecs/lz_match.h"

namespace zelt::lz {

inline constexpr std::uint16_t kNone = 0xFFFF;
inline constexpr std::size_t kMaxBlock = 32768;

// For small windows: one chain per exact byte pair, walked nearest first. The chain heads are
// never cleared: an entry left by an earlier block is recognised because its pair at that
// position in this block differs, or it does not lie before the current position.
class NearestFinder {
 public:
  void Reset(const std::uint8_t* block, std::size_t n, std::size_t window);
  void InsertUpTo(std::size_t p) {
    for (; inserted_ < p; ++inserted_) {
      const unsigned key = PairKey(block_ + inserted_);
      previous_[inserted_] = head_[key];
      head_[key] = static_cast<std::uint16_t>(inserted_);
    }
  }
  Match Find(std::size_t p) const;  // at least two bytes left at p

 private:
  const std::uint8_t* block_ = nullptr;
  std::size_t n_ = 0;
  std::size_t window_ = 0;
  std::size_t inserted_ = 0;
  std::uint16_t head_[65536];
  std::uint16_t previous_[kMaxBlock];
};

// For large windows: candidates are visited farthest first, so that a candidate only has to
// beat the best length (one byte compared) instead of tying it. Chains of longer prefixes
// (3, 4, 8, 16, 32 bytes, hashed) let the walk start at the farthest candidate sharing the
// longest prefix and climb to a more selective chain as the best length grows.
class LadderFinder {
 public:
  static constexpr int kRungs = 4;  // hashed chains of 4, 8, 16 and 32 bytes
  static constexpr int kBucketBits = 15;

  void Reset(const std::uint8_t* block, std::size_t n, std::size_t window);
  void InsertUpTo(std::size_t p);
  Match Find(std::size_t p);

 private:
  struct PairHead {
    std::uint16_t newest;
    std::uint16_t oldest;
  };
  struct Heads {
    std::uint16_t newest[1u << kBucketBits];
    std::uint16_t oldest[1u << kBucketBits];
  };

  std::uint16_t OldestPair(unsigned key, std::size_t p, std::size_t lowest);
  std::uint16_t OldestHashed(Heads& heads, const std::uint16_t* next, unsigned bucket,
                             std::size_t lowest, std::size_t length, std::size_t p);
  Match FarthestShort(std::size_t p, std::size_t left, std::size_t lowest);

  const std::uint8_t* block_ = nullptr;
  std::size_t n_ = 0;
  std::size_t window_ = 0;
  std::size_t inserted_ = 0;
  PairHead pairs_[65536];
  std::uint16_t pairNext_[kMaxBlock];
  Heads triple_;
  std::uint16_t tripleNext_[kMaxBlock];
  Heads rung_[kRungs];
  std::uint16_t rungNext_[kRungs][kMaxBlock];
  // Full-width hashes of the 8-, 16- and 32-byte prefixes, built for the whole block at reset.
  std::uint32_t wide_[3][kMaxBlock];
};

}  // namespace zelt::lz
