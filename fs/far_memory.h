// Memory beyond the program's 64 KiB data segment, in real mode: whole segments from DOS, which
// plain pointers cannot reach; their users go through a segment register.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zelt {

// A block of `bytes` (at most 64 KiB) at offset 0 of the segment returned; 0 when DOS has no
// block that large.
std::uint16_t AllocateFarBlock(std::uint32_t bytes);
void FreeFarBlock(std::uint16_t segment);
// Copies between a far block and the data segment; the range lies within the block.
void ReadFar(std::uint16_t segment, std::uint16_t offset, void* into, std::size_t n);
void WriteFar(std::uint16_t segment, std::uint16_t offset, const void* from, std::size_t n);

}  // namespace zelt
