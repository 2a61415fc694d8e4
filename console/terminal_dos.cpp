// The screen's size from the BIOS data area: columns at 0040:004A, rows less one at 0040:0084.
#include "console/terminal.h"

#include "dos/dos.h"

namespace zelt {

TerminalSize QueryTerminalSize() {
  const int columns = dos::FarByte(0x40, 0x4A);
  const int rows = dos::FarByte(0x40, 0x84) + 1;
  return {rows > 1 ? rows : 25, columns > 0 ? columns : 80};
}

void WatchTerminalResize() {}
bool TakeTerminalResize() { return false; }
int ScreenRows() { return QueryTerminalSize().rows; }

}  // namespace zelt
