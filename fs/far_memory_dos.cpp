// Far blocks from DOS: the runtime has given back what lies beyond the data segment at start,
// so DOS hands out the rest of conventional memory (int 21h, 48h and 49h).
#include "fs/far_memory.h"

#include "dos/dos.h"

namespace zelt {

std::uint16_t AllocateFarBlock(std::uint32_t bytes) {
  if (bytes == 0 || bytes > 0x10000) return 0;
  return dos::AllocateParagraphs(static_cast<std::uint16_t>((bytes + 15) >> 4));
}

void FreeFarBlock(std::uint16_t segment) {
  if (segment == 0) return;
  dos::Registers r;
  r.eax = 0x4900;
  r.es = segment;
  dos::Int21(r);
}

void ReadFar(std::uint16_t segment, std::uint16_t offset, void* into, std::size_t n) {
  dos::CopyFromFar(segment, offset, into, n);
}

void WriteFar(std::uint16_t segment, std::uint16_t offset, const void* from, std::size_t n) {
  dos::CopyToFar(segment, offset, from, n);
}

}  // namespace zelt
