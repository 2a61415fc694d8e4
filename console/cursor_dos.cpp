// The text cursor through the video BIOS: hidden by bit 5 of its start line.
#include "console/bios_screen.h"
#include "console/cursor.h"
#include "fs/platform.h"

namespace zelt {

void HideCursor() {
  CheckBreak();
  bios::SetCursorHidden(true);
}

void ShowCursor() {
  CheckBreak();
  bios::SetCursorHidden(false);
}

}  // namespace zelt
