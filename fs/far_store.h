// Bytes that a module keeps in bulk where the program's own data has no room for them: in real
// mode in blocks of 64 KiB from DOS beyond the data segment, elsewhere in plain memory. A
// position is linear (block b holds [b * 64 KiB, (b + 1) * 64 KiB)), and a piece appended never
// straddles two blocks, so that it is read and written whole through one segment.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelt {

#if defined(ZELT_DOS)
using FarBlock = std::uint16_t;  // the segment of a DOS block
#else
using FarBlock = std::uint8_t*;
#endif

class FarStore {
 public:
  static constexpr std::uint32_t kBlockBytes = 0x10000;

  FarStore() = default;
  ~FarStore() { Clear(); }
  FarStore(const FarStore&) = delete;
  FarStore& operator=(const FarStore&) = delete;

  // Room for n more bytes (1 to kBlockBytes), at the end or, when the last block has too little
  // left, at the start of a new one; returns their position. A block that cannot be had is a
  // request for memory that cannot be met: it goes to the new handler, as any allocation does.
  std::uint32_t Append(std::size_t n);
  // Within one piece that Append gave.
  void Read(std::uint32_t at, void* into, std::size_t n) const;
  void Write(std::uint32_t at, const void* from, std::size_t n);
  // Gives every block back; the next Append starts at position 0.
  void Clear();

 private:
  std::vector<FarBlock> blocks_;
  std::uint32_t end_ = 0;  // the position after the last byte appended
};

}  // namespace zelt
