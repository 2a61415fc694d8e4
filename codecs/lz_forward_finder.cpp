// Farthest-first match search over forward-linked chains, for large windows.
//
// Scanned nearest first, a candidate replaces the best one when it is at least as long, so
// every tie costs a full comparison. Visited farthest first, the same choice reads "a longer
// candidate replaces the best one, and so does one that reaches the end of the block": the
// result is the farthest of the longest, or the nearest of those reaching the end.
#include <bit>
#include <cstring>

#include "codecs/lz_finders.h"

namespace zelt::lz {
namespace {

unsigned TripleBucket(const std::uint8_t* p) {
  const std::uint32_t three = p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
  return (three * 0x9E3779B1u) >> (32 - ForwardFinder::kTripleBits);
}
unsigned QuadBucket(const std::uint8_t* p) {
  return (Load32(p) * 0x9E3779B1u) >> (32 - ForwardFinder::kQuadBits);
}

}  // namespace

void ForwardFinder::Reset(const std::uint8_t* block, std::size_t n, std::size_t window) {
  block_ = block;
  n_ = n;
  window_ = window;
  std::memset(pairHead_, 0xFF, sizeof pairHead_);
  std::memset(tripleHead_, 0xFF, sizeof tripleHead_);
  std::memset(quadHead_, 0xFF, sizeof quadHead_);
  // Built backwards, each head ends at the oldest position of its chain and each link points to
  // the next newer one.
  std::size_t q = n;
  while (q > 0) {
    --q;
    const std::uint8_t* at = block + q;
    const std::size_t left = n - q;
    if (left >= 4) {
      const unsigned quad = QuadBucket(at);
      quadNext_[q] = quadHead_[quad];
      quadHead_[quad] = static_cast<std::uint16_t>(q);
    }
    if (left >= 3) {
      const unsigned triple = TripleBucket(at);
      tripleNext_[q] = tripleHead_[triple];
      tripleHead_[triple] = static_cast<std::uint16_t>(q);
    }
    if (left >= 2) {
      const unsigned pair = PairKey(at);
      pairNext_[q] = pairHead_[pair];
      pairHead_[pair] = static_cast<std::uint16_t>(q);
    }
  }
  FindRuns();
}

void ForwardFinder::FindRuns() {
  std::uint16_t last[256];
  std::memset(runHead_, 0xFF, sizeof runHead_);
  std::size_t count = 0;
  std::size_t q = 0;
  while (q + 4 <= n_) {
    // Skip ahead to the next four equal bytes, six positions per step: with x the bytes xor
    // their right neighbours, a zero byte marks an equal pair, three in a row a run of four.
    if (q + 9 <= n_) {
      const std::uint64_t x = Load64(block_ + q) ^ Load64(block_ + q + 1);
      constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
      const std::uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);  // 0x80 in each zero byte
      const std::uint64_t four = zero & (zero >> 8) & (zero >> 16) & 0x0000808080808080ull;
      if (four == 0) {
        q += 6;
        continue;
      }
      if (std::endian::native == std::endian::little) {
        q += static_cast<std::size_t>(std::countr_zero(four) >> 3);
      }
    }
    const std::uint8_t c = block_[q];
    if (Load32(block_ + q) != 0x01010101u * c) {
      ++q;
      continue;
    }
    std::size_t end = q + 4;
    while (end < n_ && block_[end] == c) ++end;
    // A run found from its second byte or later is still maximal: the byte before q differs,
    // or q would have been inside the previous run.
    if (runHead_[c] == kNone) {
      runHead_[c] = static_cast<std::uint16_t>(count);
    } else {
      runNext_[last[c]] = static_cast<std::uint16_t>(count);
    }
    last[c] = static_cast<std::uint16_t>(count);
    runStart_[count] = static_cast<std::uint16_t>(q);
    runEnd_[count] = static_cast<std::uint16_t>(end);
    runNext_[count] = kNone;
    ++count;
    q = end;
  }
}

// The oldest entry of a chain at or after `lowest`; entries that have left the window are
// dropped from the head for good, since the window only moves forward.
std::uint16_t ForwardFinder::Oldest(std::uint16_t& head, const std::uint16_t* next,
                                    std::size_t lowest) const {
  std::uint16_t q = head;
  while (q != kNone && q < lowest) q = next[q];
  head = q;
  return q;
}

// Two or three bytes left: the whole pair chain, farthest first.
Match ForwardFinder::FarthestShort(std::size_t p, std::size_t left, std::size_t lowest) {
  const std::uint8_t* here = block_ + p;
  std::size_t best = 0;
  std::size_t bestAt = 0;
  for (std::uint16_t q = Oldest(pairHead_[PairKey(here)], pairNext_, lowest); q < p;
       q = pairNext_[q]) {
    const std::size_t m = CommonLength(block_ + q, here, 2, left);
    if (m > best || m == left) {
      best = m;
      bestAt = q;
    }
  }
  if (best == 0) return {};
  return {best, p - bestAt};
}

// p starts with four bytes c. A candidate q inside an earlier run [s, e) of c has e - q bytes c
// ahead of it, against the `run` bytes c at p: when e - q differs from `run` the match is the
// shorter of the two, otherwise `run` plus what follows both runs. So along a run the length is
// first constant (or falling), has its one possible peak at q = e - run, and falls after it:
// only s and e - run can be longer than everything before them. Inside the run that holds p
// every candidate gives exactly `run`; there the nearest, p - 1, matters when it reaches the end.
Match ForwardFinder::FarthestInRuns(std::size_t p, std::size_t left, std::size_t lowest) {
  const std::uint8_t* here = block_ + p;
  const std::uint8_t c = here[0];
  std::size_t run = 4;
  while (run < left && here[run] == c) ++run;
  std::size_t best = 0;
  std::size_t bestAt = 0;
  auto consider = [&](std::size_t q) {
    const std::size_t m = CommonLength(block_ + q, here, 0, left);
    if (m > best || m == left) {
      best = m;
      bestAt = q;
    }
  };
  std::uint16_t index = runHead_[c];
  // Runs whose candidates have all left the window are dropped for good.
  while (index != kNone && static_cast<std::size_t>(runEnd_[index]) < lowest + 4) {
    index = runNext_[index];
  }
  runHead_[c] = index;
  for (; index != kNone; index = runNext_[index]) {
    const std::size_t start = runStart_[index] > lowest ? runStart_[index] : lowest;
    if (start >= p) break;
    const std::size_t end = runEnd_[index];
    if (best < run) {
      consider(start);
      if (end < start + run) continue;  // shorter than the run at p: no peak after start
      const std::size_t peak = end - run < p ? end - run : p - 1;
      if (peak > start) consider(peak);
      continue;
    }
    // Once the best is as long as the run at p, only a candidate with exactly `run` bytes c
    // ahead and a longer continuation can still win: the peak, in a run long enough to hold it.
    if (end < start + run) continue;
    if (end - run >= p) {
      // The run that holds p: every candidate gives `run`, which wins only as the nearest match
      // reaching the end.
      if (run == left) consider(p - 1);
      continue;
    }
    const std::size_t peak = end - run;
    if (best < left && block_[peak + best] != here[best]) continue;
    consider(peak);
  }
  return {best, p - bestAt};
}

Match ForwardFinder::Find(std::size_t p) {
  const std::size_t left = n_ - p;
  const std::size_t lowest = p > window_ ? p - window_ : 0;
  if (left < 4) return FarthestShort(p, left, lowest);
  const std::uint8_t* here = block_ + p;
  const std::uint32_t four = Load32(here);
  // No earlier pair, no candidate at all: the commonest case of a literal, settled first.
  const std::uint16_t pair = Oldest(pairHead_[PairKey(here)], pairNext_, lowest);
  if (pair >= p) return {};
  if (four == 0x01010101u * here[0]) {
    const Match inRuns = FarthestInRuns(p, left, lowest);
    if (inRuns.length != 0) return inRuns;
  }
  // The farthest candidate sharing four bytes; the bucket may hold other prefixes too.
  std::uint16_t q = Oldest(quadHead_[QuadBucket(here)], quadNext_, lowest);
  while (q < p && Load32(block_ + q) != four) q = quadNext_[q];
  if (q >= p) {
    std::uint16_t t = Oldest(tripleHead_[TripleBucket(here)], tripleNext_, lowest);
    while (t < p &&
           (block_[t] != here[0] || block_[t + 1] != here[1] || block_[t + 2] != here[2])) {
      t = tripleNext_[t];
    }
    if (t < p) return {3, p - t};
    return {2, p - pair};
  }
  std::size_t bestAt = q;
  std::size_t best = CommonLength(block_ + q, here, 4, left);
  for (q = quadNext_[q]; q < p; q = quadNext_[q]) {
    const std::uint8_t* there = block_ + q;
    if (best < left) {
      // Only a longer candidate counts; hashed entries are compared from their first byte.
      if (there[best] != here[best]) continue;
      const std::size_t m = CommonLength(there, here, 0, left);
      if (m > best) {
        best = m;
        bestAt = q;
      }
    } else if (there[left - 1] == here[left - 1] && CommonLength(there, here, 0, left) == left) {
      bestAt = q;  // of the matches reaching the end, the nearest
    }
  }
  return {best, p - bestAt};
}

}  // namespace zelt::lz
