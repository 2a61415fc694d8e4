/*
 * Reserves room in a growing list of blocks and copies bytes in and out by position. Append only
 * reserves; Write fills the room and Read fetches it, both finding the block from the position
 * alone. Clear makes earlier positions invalid.
 */
#include "fs/far_store.h"

#include <cstdlib>
#include <cstring>
#include <new>

#if defined(ZELT_DOS)
#include "fs/far_memory.h"
#endif

namespace zelt {
namespace {

#if defined(ZELT_DOS)

FarBlock NewBlock() { return AllocateFarBlock(FarStore::kBlockBytes); }
void FreeBlock(FarBlock block) { FreeFarBlock(block); }
void CopyOut(FarBlock block, std::uint32_t offset, void* into, std::size_t n) {
  // The cast loses nothing: callers pass at % kBlockBytes, which is below 0x10000.
  ReadFar(block, static_cast<std::uint16_t>(offset), into, n);
}
void CopyIn(FarBlock block, std::uint32_t offset, const void* from, std::size_t n) {
  WriteFar(block, static_cast<std::uint16_t>(offset), from, n);
}

#else

FarBlock NewBlock() { return static_cast<FarBlock>(std::malloc(FarStore::kBlockBytes)); }
void FreeBlock(FarBlock block) { std::free(block); }
void CopyOut(FarBlock block, std::uint32_t offset, void* into, std::size_t n) {
  std::memcpy(into, block + offset, n);
}
void CopyIn(FarBlock block, std::uint32_t offset, const void* from, std::size_t n) {
  std::memcpy(block + offset, from, n);
}

#endif

}  // namespace

std::uint32_t FarStore::Append(std::size_t n) {
  // With no blocks this is 0 < n, so the first piece allocates. With one block and end_ 0xFFF0, 20
  // bytes don't fit in 16.
  if (blocks_.size() * kBlockBytes - end_ < n) {
    FarBlock block;
    // Retries after each handler return, fetching the handler anew since it may have been
    // replaced.
    while ((block = NewBlock()) == FarBlock{}) {
      const std::new_handler outOfMemory = std::get_new_handler();
      if (outOfMemory == nullptr) std::abort();
      outOfMemory();
    }
    blocks_.push_back(block);
    // Skips the old block's unused tail.
    end_ = static_cast<std::uint32_t>((blocks_.size() - 1) * kBlockBytes);
  }
  const std::uint32_t at = end_;
  end_ += static_cast<std::uint32_t>(n);
  return at;
}

void FarStore::Read(std::uint32_t at, void* into, std::size_t n) const {
  // Position 0x10010 is block 1, offset 0x10.
  CopyOut(blocks_[at / kBlockBytes], at % kBlockBytes, into, n);
}

void FarStore::Write(std::uint32_t at, const void* from, std::size_t n) {
  CopyIn(blocks_[at / kBlockBytes], at % kBlockBytes, from, n);
}

void FarStore::Clear() {
  for (const FarBlock block : blocks_) FreeBlock(block);
  blocks_.clear();
  end_ = 0;
}

}  // namespace zelt
