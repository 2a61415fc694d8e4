// A first-fit heap with neighbours merged on free, and the C allocation functions on it.
// Blocks are multiples of 8 bytes with a 4-byte size word in front; a free block holds the next
// free block's offset after its size. The free list is kept in address order, so that freeing
// merges a block with the free blocks on either side.
#include "dos/heap.h"

#include <cstddef>

extern "C" char heap_start[];

namespace zelt::dos {
namespace {

struct FreeBlock {
  std::uint32_t size;  // the whole block, header included
  FreeBlock* next;
};

constexpr std::uint32_t kHeader = 4;
constexpr std::uint32_t kGrain = 8;
FreeBlock* freeList = nullptr;

}  // namespace

void StartHeap(std::uint32_t end) {
  const auto start = (reinterpret_cast<std::uint32_t>(heap_start) + kGrain - 1) & ~(kGrain - 1);
  freeList = nullptr;
  if (end <= start + sizeof(FreeBlock)) return;
  freeList = reinterpret_cast<FreeBlock*>(start);
  freeList->size = (end - start) & ~(kGrain - 1);
  freeList->next = nullptr;
}

void* Allocate(std::size_t n) {
  if (n > 0xFFF0) return nullptr;
  std::uint32_t size = (static_cast<std::uint32_t>(n) + kHeader + kGrain - 1) & ~(kGrain - 1);
  if (size < sizeof(FreeBlock)) size = sizeof(FreeBlock);
  for (FreeBlock** link = &freeList; *link != nullptr; link = &(*link)->next) {
    FreeBlock* block = *link;
    if (block->size < size) continue;
    if (block->size - size >= sizeof(FreeBlock) + kGrain) {
      // The front part stays free; the back part is given.
      block->size -= size;
      auto* given = reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(block) + block->size);
      *given = size;
      return given + 1;
    }
    *link = block->next;
    return &block->size + 1;
  }
  return nullptr;
}

void Free(void* p) {
  if (p == nullptr) return;
  auto* block = reinterpret_cast<FreeBlock*>(static_cast<std::uint32_t*>(p) - 1);
  FreeBlock* before = nullptr;
  FreeBlock* after = freeList;
  while (after != nullptr && after < block) {
    before = after;
    after = after->next;
  }
  block->next = after;
  if (after != nullptr &&
      reinterpret_cast<char*>(block) + block->size == reinterpret_cast<char*>(after)) {
    block->size += after->size;
    block->next = after->next;
  }
  if (before == nullptr) {
    freeList = block;
  } else if (reinterpret_cast<char*>(before) + before->size == reinterpret_cast<char*>(block)) {
    before->size += block->size;
    before->next = block->next;
  } else {
    before->next = block;
  }
}

std::size_t LargestFree() {
  std::uint32_t largest = 0;
  for (FreeBlock* b = freeList; b != nullptr; b = b->next)
    if (b->size > largest) largest = b->size;
  return largest > kHeader ? largest - kHeader : 0;
}

}  // namespace zelt::dos

// The C library's allocation functions, on which the stubs' C++ allocation (sfx/cxx_runtime.cpp)
// stands.
extern "C" {
void* malloc(std::size_t n) { return zelt::dos::Allocate(n == 0 ? 1 : n); }
void free(void* p) { zelt::dos::Free(p); }
}
