// Keys from the keyboard BIOS (int 16h, the enhanced keystroke functions).
#include "console/keyboard.h"

#include "dos/dos.h"
#include "fs/platform.h"

namespace zelt {

bool TakeKey() {
  dos::Registers r;
  r.eax = 0x1100;  // is a key waiting?
  dos::Interrupt(0x16, r);
  if (r.zero) return false;
  r = dos::Registers();
  r.eax = 0x1000;  // read it
  dos::Interrupt(0x16, r);
  return true;
}

void ReadKey() {
  while (!TakeKey()) CheckBreak();
}

void RestoreKeyboard() {}

}  // namespace zelt
