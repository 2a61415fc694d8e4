// The LZ block method: literals and back-references inside one block, with their control bits
// gathered in 16-bit flag words. Levels 0 to 8 set the window, 256 << level bytes (level 8: no
// matches at all).
#pragma once
#include <cstddef>
#include <cstdint>

namespace zelt {

struct PackedDrain;
struct PackedStream;
namespace lz {
struct PairChains;
class ForwardFinder;
class WindowFinder;
}  // namespace lz

// The match finders' tables, some hundred KiB: made on the first block that needs them and kept
// for the blocks after it. Every thread that encodes holds its own.
// (Plain pointers: this header is part of the stubs, which go without <memory>.)
struct LzEncoderMemory {
  LzEncoderMemory() = default;
  ~LzEncoderMemory();
  LzEncoderMemory(const LzEncoderMemory&) = delete;
  LzEncoderMemory& operator=(const LzEncoderMemory&) = delete;
  lz::PairChains* chains = nullptr;
  lz::ForwardFinder* finder = nullptr;
  lz::WindowFinder* window = nullptr;  // the real-mode build's finder, at every level
};

// Packs source[0..n) (1 <= n <= 32768) into destination, which holds n + kEncoderSlack bytes.
// Returns the exact packed length when it is below n. When the packed form would reach n bytes
// the encoder may stop early and returns n: such a block is stored anyway, and the destination's
// contents are then unspecified.
std::uint16_t LzEncodeBlock(std::uint8_t level, const std::uint8_t* source,
                            std::uint8_t* destination, std::uint16_t n, LzEncoderMemory& memory);

// The same for a program without room for the packed block beside its source: the packed bytes
// are handed on through `drain` (codecs/packed_output.h) as they become final. When the result
// is below n, the drain was handed exactly that many bytes; otherwise what it was handed is to be
// dropped. This form always takes the window finder (codecs/lz_window.h), the finder for small
// memory, and gives the same bytes as LzEncodeBlock.
std::uint16_t LzEncodeBlock(std::uint8_t level, const std::uint8_t* source, PackedDrain& drain,
                            std::uint16_t n, LzEncoderMemory& memory);

// The encoder without its early stop, for callers that want the packed stream whatever its
// length (the tests compare it with hand-built streams and the reference scan).
//
// Upper bound of the packed length: a match never costs more bits than its bytes as literals,
// so the tokens take at most 9n bits.
inline constexpr std::size_t LzFullBound(std::size_t n) { return n + (n + 15) / 8; }
// Packs source[0..n) (1 <= n <= 32768) into destination, which holds LzFullBound(n) bytes, and
// returns the packed length. Level 8 and above give literals only.
std::size_t LzEncodeFull(std::uint8_t level, const std::uint8_t* source, std::uint8_t* destination,
                         std::uint16_t n, LzEncoderMemory& memory);

// Restores n bytes from the `packedLength` bytes at `packed`. Returns false when the stream is
// damaged (it runs out, a distance points before the block, a final match is too long, or the
// level is above 8); it never reads or writes outside the two areas. After a failure the
// destination holds scratch bytes, which differ between the two forms of input.
bool LzDecodeBlock(std::uint8_t level, const std::uint8_t* packed, std::size_t packedLength,
                   std::uint8_t* destination, std::uint16_t n);
// The same with the packed bytes read in order from a stream, which owes `packed.left` of them.
bool LzDecodeBlock(std::uint8_t level, PackedStream& packed, std::uint8_t* destination,
                   std::uint16_t n);

}  // namespace zelt
