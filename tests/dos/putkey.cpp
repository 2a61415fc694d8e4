// PUTKEY.EXE: puts one key (Enter) into the BIOS keyboard buffer, for the next program to find
// waiting, as a user's key press would be.
#include "dos/dos.h"

int main(int, char**) {
  zelt::dos::Registers r;
  r.eax = 0x0500;
  r.ecx = 0x1C0D;  // Enter: scan code 1Ch, character 0Dh
  zelt::dos::Interrupt(0x16, r);
  return 0;
}
