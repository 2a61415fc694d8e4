// LZ block encoder: greedy parsing, one token at a time, with the match the plain backward scan
// of the window would choose.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "codecs/limits.h"
#include "codecs/lz.h"
#include "codecs/lz_finders.h"
#include "codecs/lz_flag_writer.h"
#include "codecs/lz_window.h"
#include "codecs/lz_window_finder.h"
#include "codecs/packed_output.h"

namespace zelt {
namespace {

// Windows up to this size are searched nearest first.
constexpr std::size_t kNearestWindowLimit = 1024;

// Level 8 and above: the window, 65 536 or more, is 0 in 16 bits; no match is ever found.
class NoFinder {
 public:
  lz::Match Find(std::size_t) const { return {}; }
};

void PutLiteral(lz::FlagWriter& writer, std::uint8_t byte) {
  writer.PutBit(0);
  writer.PutByte(byte);
}

// Flag bit 1, the high bits of d - 1, its low byte, and the Elias gamma code of v = length - 1
// (k - 1 zeros and the k bits of v). v is at least 1, and d - 1 has at most 8 + level bits;
// saying so spares the width its test for 0, and at level 0 the high bits altogether.
inline void PutMatch(lz::FlagWriter& writer, std::uint8_t level, const lz::Match& match) {
  const std::uint32_t d = static_cast<std::uint32_t>(match.distance - 1);
  const std::uint32_t v = static_cast<std::uint32_t>(match.length - 1);
  const int k = static_cast<int>(std::bit_width(v | 1u));
  const std::uint32_t high = (d >> 8) & ((1u << level) - 1u);
  writer.PutMatch((1u << level) | high, 1 + level, static_cast<std::uint8_t>(d), v, 2 * k - 1);
}

// The packed block whole in the destination.
struct WholeOutput {
  static constexpr std::size_t handedOn = 0;
  static void Settle(lz::FlagWriter&) {}
  static std::size_t Finish(lz::FlagWriter& writer) { return writer.Finish(); }
};

// The packed block handed on through a drain: the writer writes into the drain's stage, and
// whenever that fills, the bytes before the open flag word go on.
struct DrainedOutput {
  PackedDrain& drain;
  std::size_t handedOn = 0;  // the packed bytes before the stage's first one

  void Settle(lz::FlagWriter& writer) {
    if (writer.Length() < PackedDrain::kStage) return;
    const std::size_t settled = writer.OpenWordAt();
    drain.HandOn(settled, writer.Length());
    writer.DropFront(settled);
    handedOn += settled;
  }
  std::size_t Finish(lz::FlagWriter& writer) {
    const std::size_t length = writer.Finish();
    drain.HandOn(length, length);
    return handedOn + length;
  }
};

// The end of every block: the last byte is a literal unless a match covered it, then the last
// word. With kStopAtN the result is n when the output has reached n bytes.
template <bool kStopAtN, typename Output>
std::size_t EndBlock(lz::FlagWriter& writer, Output& out, const std::uint8_t* source, std::size_t p,
                     std::size_t n) {
  if (kStopAtN && out.handedOn + writer.Length() >= n) return n;
  if (p < n) PutLiteral(writer, source[p]);
  if (kStopAtN && out.handedOn + writer.Length() >= n) return n;
  return out.Finish(writer);
}

// The greedy parse for the finders of the large windows (and for none): at each position the
// finder's match, or a literal. With kStopAtN the result is n as soon as the output reaches n
// bytes.
template <bool kStopAtN, typename Finder, typename Output = WholeOutput>
std::size_t Parse(Finder& finder, std::uint8_t level, const std::uint8_t* source,
                  std::uint8_t* destination, std::size_t n, Output out = {}) {
  lz::FlagWriter writer(destination);
  std::size_t p = 0;
  while (p + 1 < n) {
    // A token adds at most 7 bytes, so stopping here stays within the destination's slack.
    if (kStopAtN && out.handedOn + writer.Length() >= n) return n;
    out.Settle(writer);
    const lz::Match match = finder.Find(p);
    if (match.length == 0) {
      PutLiteral(writer, source[p]);
      ++p;
      continue;
    }
    PutMatch(writer, level, match);
    p += match.length;
  }
  return EndBlock<kStopAtN>(writer, out, source, p, n);
}

// Small windows: the chains are built before the parse, which then only searches. Most positions
// have no candidate at all; the map of those that have one gives each run of literals up to the
// next match at once.
template <bool kStopAtN, std::uint8_t kLevel>
std::size_t EncodeNearest(lz::PairChains& chains, const std::uint8_t* source,
                          std::uint8_t* destination, std::size_t n) {
  constexpr std::size_t window = std::size_t{256} << kLevel;
  chains.Build(source, n);
  chains.MarkCandidates(n, window);
  lz::FlagWriter writer(destination);
  // Literals go out in steps that read and write past their ends (FlagWriter::PutLiterals).
  // While this much of the block is left behind a run, both stay inside the source and the
  // destination: n + kEncoderSlack bytes, where a step starts only below n; or, without the
  // early stop, LzFullBound(n), of which the first q bytes of the block take at most
  // 9q / 8 + 3.
  constexpr std::size_t kLiteralsInBulk =
      lz::FlagWriter::kLiteralReach + lz::FlagWriter::kLiteralOverwrite;
  static_assert(lz::FlagWriter::kLiteralOverwrite < kEncoderSlack);
  const std::size_t limit = kStopAtN ? n : SIZE_MAX;
  const std::size_t last = n - 1;
  std::size_t p = 0;
  for (;;) {
    // The literals up to the next position with a candidate, or up to the last one.
    std::size_t next = p;
    while (lz::Load64(chains.has + next) == 0) next += 8;
    next += static_cast<std::size_t>(std::countr_zero(lz::Load64(chains.has + next))) >> 3;
    if (kStopAtN && writer.Length() >= n) return n;
    if (n - next >= kLiteralsInBulk) {
      writer.PutLiterals(source + p, next - p, limit);
    } else {
      for (std::size_t q = p; q < next; ++q) {
        if (kStopAtN && writer.Length() >= n) return n;
        PutLiteral(writer, source[q]);
      }
    }
    p = next;
    if (p >= last) break;
    if (kStopAtN && writer.Length() >= n) return n;
    const lz::Match match = lz::FindNearest(chains, source, n, window, p);
    PutMatch(writer, kLevel, match);
    p += match.length;
    if (p >= last) break;
  }
  WholeOutput whole;
  return EndBlock<kStopAtN>(writer, whole, source, p, n);
}

template <bool kStopAtN>
std::size_t EncodeAtLevel(std::uint8_t level, const std::uint8_t* source, std::uint8_t* destination,
                          std::size_t n, LzEncoderMemory& memory) {
  if (level >= 8) {
    NoFinder none;
    return Parse<kStopAtN>(none, level, source, destination, n);
  }
  const std::size_t window = std::size_t{256} << level;
  if (window <= kNearestWindowLimit) {
    if (memory.chains == nullptr) memory.chains = new lz::PairChains();
    lz::PairChains& chains = *memory.chains;
    static_assert(kNearestWindowLimit == 1024);
    switch (level) {
      case 0:
        return EncodeNearest<kStopAtN, 0>(chains, source, destination, n);
      case 1:
        return EncodeNearest<kStopAtN, 1>(chains, source, destination, n);
      default:
        return EncodeNearest<kStopAtN, 2>(chains, source, destination, n);
    }
  }
  if (memory.finder == nullptr) memory.finder = new lz::ForwardFinder();
  lz::ForwardFinder& finder = *memory.finder;
  finder.Reset(source, n, window);
  return Parse<kStopAtN>(finder, level, source, destination, n);
}

// The window finder at every level that has matches.
template <bool kStopAtN, typename Output = WholeOutput>
std::size_t EncodeInWindow(std::uint8_t level, const std::uint8_t* source,
                           std::uint8_t* destination, std::size_t n, lz::WindowFinder& finder,
                           Output out = {}) {
  if (level >= 8) {
    NoFinder none;
    return Parse<kStopAtN>(none, level, source, destination, n, out);
  }
  finder.Reset(source, n, std::size_t{256} << level);
  return Parse<kStopAtN>(finder, level, source, destination, n, out);
}

// Real mode has no room for the finders that index a whole block: the window finder, whose
// tables lie in far memory, gives the same bytes at every level. Tables that cannot be had are a
// request for memory that cannot be met.
lz::WindowFinder& WindowOf(LzEncoderMemory& memory) {
  if (memory.window == nullptr) memory.window = new lz::WindowFinder();
  if (!memory.window->Allocate()) {
    if (const std::new_handler outOfMemory = std::get_new_handler()) outOfMemory();
    std::abort();
  }
  return *memory.window;
}

}  // namespace

std::uint16_t LzEncodeBlockInWindow(std::uint8_t level, const std::uint8_t* source,
                                    std::uint8_t* destination, std::uint16_t n,
                                    lz::WindowFinder& finder) {
  if (level >= 8 || n == 0) return n;
  return static_cast<std::uint16_t>(EncodeInWindow<true>(level, source, destination, n, finder));
}

std::uint16_t LzEncodeBlockInWindow(std::uint8_t level, const std::uint8_t* source,
                                    PackedDrain& drain, std::uint16_t n, lz::WindowFinder& finder) {
  if (level >= 8 || n == 0) return n;
  return static_cast<std::uint16_t>(
      EncodeInWindow<true>(level, source, drain.stage, n, finder, DrainedOutput{drain}));
}

std::size_t LzEncodeFullInWindow(std::uint8_t level, const std::uint8_t* source,
                                 std::uint8_t* destination, std::uint16_t n,
                                 lz::WindowFinder& finder) {
  if (n == 0) return 0;
  return EncodeInWindow<false>(level, source, destination, n, finder);
}

LzEncoderMemory::~LzEncoderMemory() {
  delete chains;
  delete finder;
  delete window;
}

std::uint16_t LzEncodeBlock(std::uint8_t level, const std::uint8_t* source,
                            std::uint8_t* destination, std::uint16_t n, LzEncoderMemory& memory) {
  // n literals with their flag words always take more than n bytes.
  if (level >= 8 || n == 0) return n;
#if defined(ZELT_DOS)
  return LzEncodeBlockInWindow(level, source, destination, n, WindowOf(memory));
#else
  return static_cast<std::uint16_t>(EncodeAtLevel<true>(level, source, destination, n, memory));
#endif
}

std::uint16_t LzEncodeBlock(std::uint8_t level, const std::uint8_t* source, PackedDrain& drain,
                            std::uint16_t n, LzEncoderMemory& memory) {
  if (level >= 8 || n == 0) return n;
  return LzEncodeBlockInWindow(level, source, drain, n, WindowOf(memory));
}

std::size_t LzEncodeFull(std::uint8_t level, const std::uint8_t* source, std::uint8_t* destination,
                         std::uint16_t n, LzEncoderMemory& memory) {
  if (n == 0) return 0;
#if defined(ZELT_DOS)
  return LzEncodeFullInWindow(level, source, destination, n, WindowOf(memory));
#else
  return EncodeAtLevel<false>(level, source, destination, n, memory);
#endif
}

}  // namespace zelt
