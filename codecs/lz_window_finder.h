// The LZ match finder for small memory (the real-mode DOS build): at most 72 KiB of tables
// whatever the block and the level, where the other finders index a whole block in 288 and
// 464 KiB. It gives exactly the match of the plain backward scan of the window: the nearest
// candidate that reaches the end of the block, otherwise the longest one and, among equally
// long ones, the farthest.
//
// Positions are chained by a hash of their first two bytes, nearest first, and entered as the
// parse passes them, so only the window's positions need a link: the links are a ring of one
// entry per window position (at most 32 768 of 16 bits, one 64 KiB segment), the chain heads a
// table of 4 096 entries. A chain holds the positions of several byte pairs; a search tests the
// pair of each candidate before it compares further.
#pragma once
#include <cstddef>
#include <cstdint>

#include "codecs/lz_match.h"
#include "codecs/lz_word_table.h"

namespace zelt::lz {

class WindowFinder {
 public:
  static constexpr int kHeadBits = 12;
  static constexpr std::size_t kHeads = std::size_t{1} << kHeadBits;
  static constexpr std::size_t kMaxWindow = 32768;

  // False when the tables cannot be had; the finder is then not to be used.
  bool Allocate();
  // Starts a block; `window` is 256 << level, at most kMaxWindow.
  void Reset(const std::uint8_t* block, std::size_t n, std::size_t window);
  // The match at p, at least two bytes before the end; p grows from call to call.
  Match Find(std::size_t p);

 private:
  static unsigned Hash(const std::uint8_t* at) {
    // A multiplicative hash of the pair, its top 12 of 16 bits.
    return ((PairKey(at) * 40503u) & 0xFFFFu) >> (16 - kHeadBits);
  }
  void EnterUpTo(std::size_t p);

  WordTable heads_;  // per hash: the number (position + 1) of its nearest position, or 0
  WordTable links_;  // per position modulo the window: the number of the next older one, or 0
  const std::uint8_t* block_ = nullptr;
  std::size_t n_ = 0;
  std::size_t window_ = 0;
  std::size_t entered_ = 0;  // positions below this are chained
};

}  // namespace zelt::lz
