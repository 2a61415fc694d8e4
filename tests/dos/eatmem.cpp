// EATMEM.EXE n: stays resident with all of its memory block but n KiB, so that the next program
// finds only those n KiB free, as on a machine whose memory other programs hold.
#include <cstdint>

#include "dos/dos.h"

int main(int, char**) {
  const std::uint16_t prefix = zelt::dos::ProgramPrefix();
  const std::uint8_t length = zelt::dos::FarByte(prefix, 0x80);
  std::uint32_t kib = 0;
  for (std::uint8_t i = 0; i < length; ++i) {
    const std::uint8_t c = zelt::dos::FarByte(prefix, static_cast<std::uint16_t>(0x81 + i));
    if (c >= '0' && c <= '9') kib = kib * 10 + (c - '0');
  }
  // The block runs from the prefix to the paragraph that the prefix names at offset 2.
  const std::uint32_t end =
      zelt::dos::FarByte(prefix, 2) | (std::uint32_t{zelt::dos::FarByte(prefix, 3)} << 8);
  const std::uint32_t block = end - prefix;
  const std::uint32_t keep = block > kib * 64 + 0x100 ? block - kib * 64 : 0x100;
  zelt::dos::Registers r;
  r.eax = 0x3100;  // terminate and stay resident
  r.edx = keep;
  zelt::dos::Int21(r);
  return 1;
}
