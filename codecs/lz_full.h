// The LZ encoder without its early stop, for callers that want the packed stream whatever its
// length (the tests compare it with hand-built streams and the reference scan).
#pragma once
#include <cstddef>
#include <cstdint>

namespace zelt {

struct LzEncoderMemory;

// Upper bound of the packed length: a match never costs more bits than its bytes as literals,
// so the tokens take at most 9n bits.
inline constexpr std::size_t LzFullBound(std::size_t n) { return n + (n + 15) / 8; }

// Packs source[0..n) (1 <= n <= 32768) into destination, which holds LzFullBound(n) bytes, and
// returns the packed length. Level 8 and above give literals only.
std::size_t LzEncodeFull(std::uint8_t level, const std::uint8_t* source,
                         std::uint8_t* destination, std::uint16_t n, LzEncoderMemory& memory);

}  // namespace zelt
