// Which codec a block's method descriptor names, on both the packing and the unpacking side.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zelt {

struct PackedDrain;
struct PackedStream;
struct LzEncoderMemory;

enum class BlockMethod { kStored, kLz, kRle, kUnknown };

// Decoding side: LZ only for the exact 8-byte form (any level byte), RLE only for the exact
// 6 bytes, stored for the empty descriptor, anything else unknown. `level` receives the LZ level.
BlockMethod DecoderFor(std::string_view descriptor, std::uint8_t& level);

enum class DecodeResult { kOk, kDamaged };

// Restores one block of n bytes with the decoder the descriptor names; an unknown method gives
// n zero bytes. The descriptor must not be empty (stored blocks are copied by the caller).
DecodeResult DecodeBlock(std::string_view descriptor, const std::uint8_t* packed,
                         std::size_t packedLength, std::uint8_t* destination, std::uint16_t n);
// The same with the packed bytes read in order from a stream (codecs/packed_input.h); what an
// unknown method leaves unread of them is the caller's to pass over.
DecodeResult DecodeBlock(std::string_view descriptor, PackedStream& packed,
                         std::uint8_t* destination, std::uint16_t n);

// Packing side: the first character of the descriptor picks the encoder ("L" or "R"); the LZ
// level is its seventh byte. Same result contract as the encoders.
std::uint16_t EncodeBlock(std::string_view descriptor, const std::uint8_t* source,
                          std::uint8_t* destination, std::uint16_t n, LzEncoderMemory& memory);
// The same with the packed bytes handed on through `drain` (codecs/packed_output.h).
std::uint16_t EncodeBlock(std::string_view descriptor, const std::uint8_t* source,
                          PackedDrain& drain, std::uint16_t n, LzEncoderMemory& memory);

}  // namespace zelt
