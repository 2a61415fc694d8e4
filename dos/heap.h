// The heap of a DOS program: the part of the data segment between the bss and the stack.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zelt::dos {

// Makes [heap_start, end) the heap (nothing when end lies below heap_start).
void StartHeap(std::uint32_t end);
// Null when no free block is large enough.
void* Allocate(std::size_t n);
void Free(void* p);
// Bytes of the largest block that Allocate could give now.
std::size_t LargestFree();

}  // namespace zelt::dos
