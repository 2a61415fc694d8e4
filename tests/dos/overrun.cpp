// OVERRUN.EXE: copies 16 bytes from offset FFF8h of a segment, which runs past the segment's
// end: a real 386 faults there, DOSBox reads on into the next segment. The checked build stops
// the copy with exit code 250; the plain build ends with 0.
#include <cstdint>

#include "dos/dos.h"

int main(int, char**) {
  std::uint8_t bytes[16];
  zelt::dos::CopyFromFar(0x0040, 0xFFF8, bytes, sizeof bytes);
  return 0;
}
