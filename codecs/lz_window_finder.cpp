#include "codecs/lz_window_finder.h"

namespace zelt::lz {

bool WindowFinder::Allocate() { return heads_.Allocate(kHeads) && links_.Allocate(kMaxWindow); }

void WindowFinder::Reset(const std::uint8_t* block, std::size_t n, std::size_t window) {
  block_ = block;
  n_ = n;
  window_ = window < kMaxWindow ? window : kMaxWindow;
  entered_ = 0;
  // The links need no clearing: each is written when its position is entered, and it names
  // only positions entered before it in the same block.
  heads_.Clear(kHeads);
}

// Chains every position below p (that has two bytes) in front of its hash's chain. A position
// replaces the link of the one a window before it, which no search can reach any more.
void WindowFinder::EnterUpTo(std::size_t p) {
  const std::size_t mask = window_ - 1;
  for (std::size_t q = entered_; q < p; ++q) {
    const unsigned h = Hash(block_ + q);
    links_.Set(q & mask, heads_.Get(h));
    heads_.Set(h, static_cast<std::uint16_t>(q + 1));
  }
  entered_ = p;
}

Match WindowFinder::Find(std::size_t p) {
  EnterUpTo(p);
  // The window is [lowest, p): its candidates are the numbers above `lowest`.
  const std::size_t lowest = p > window_ ? p - window_ : 0;
  const std::size_t mask = window_ - 1;
  const std::uint8_t* here = block_ + p;
  const std::size_t left = n_ - p;
  std::size_t best = 0;
  std::size_t bestAt = 0;
  for (std::size_t c = heads_.Get(Hash(here)); c > lowest; c = links_.Get((c - 1) & mask)) {
    const std::size_t q = c - 1;
    const std::uint8_t* there = block_ + q;
    if (there[0] != here[0] || there[1] != here[1]) continue;  // another pair of the same hash
    // Only a candidate that at least ties the best can replace it, and it cannot unless it
    // matches the byte at the best length.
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

}  // namespace zelt::lz
