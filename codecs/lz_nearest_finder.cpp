// Nearest-first match search over exact byte-pair chains, for small windows where a chain
// holds only a few candidates.
#include "codecs/lz_finders.h"

namespace zelt::lz {

void NearestFinder::Reset(const std::uint8_t* block, std::size_t n, std::size_t window) {
  block_ = block;
  n_ = n;
  window_ = window;
  inserted_ = 0;
}

Match NearestFinder::Find(std::size_t p) const {
  const std::uint8_t* here = block_ + p;
  const std::size_t left = n_ - p;
  const unsigned key = PairKey(here);
  const std::size_t lowest = p > window_ ? p - window_ : 0;
  std::size_t best = 0;
  std::size_t bestAt = 0;
  // A chain runs to ever smaller positions; the first entry that is out of the window, not
  // below the previous one or of another pair (left by an earlier block) ends it.
  std::size_t limit = p;
  std::size_t q = head_[key];
  while (q < limit && q >= lowest && PairKey(block_ + q) == key) {
    const std::uint8_t* there = block_ + q;
    // Only a candidate that at least ties the best can replace it.
    if (best < 2 || there[best - 1] == here[best - 1]) {
      const std::size_t m = CommonLength(there, here, 2, left);
      if (m == left) return {m, p - q};
      if (m >= best) {
        best = m;
        bestAt = q;
      }
    }
    limit = q;
    q = previous_[q];
  }
  if (best == 0) return {};
  return {best, p - bestAt};
}

}  // namespace zelt::lz
