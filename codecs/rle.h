// The run-length block method: control bytes 00..7F start a literal run of c + 1 bytes, 80..FF a
// repeat of the next byte c - 126 times.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zelt {

struct PackedDrain;
struct PackedStream;

// Same contract as LzEncodeBlock: the exact packed length when below n, otherwise n.
std::uint16_t RleEncodeBlock(const std::uint8_t* source, std::uint8_t* destination,
                             std::uint16_t n);
// The same with the packed bytes handed on through `drain`, with the contract of the drained
// LzEncodeBlock.
std::uint16_t RleEncodeBlock(const std::uint8_t* source, PackedDrain& drain, std::uint16_t n);

// Returns false on a damaged stream (too few packed bytes, a final run longer than what is due);
// the destination then holds scratch bytes.
bool RleDecodeBlock(const std::uint8_t* packed, std::size_t packedLength, std::uint8_t* destination,
                    std::uint16_t n);
// The same with the packed bytes read in order from a stream, which owes `packed.left` of them.
bool RleDecodeBlock(PackedStream& packed, std::uint8_t* destination, std::uint16_t n);

}  // namespace zelt
