// What the DOS test tools record of the screen: the text memory of page 0 (80 x 25 cells of a
// character and an attribute byte at B800h), then the BIOS rows byte (0040:0084), the cursor's
// column and row (0040:0050) and its shape, start and end line (0040:0061, 0040:0060; bit 5 of
// the start line hides it). Read through the BIOS data area alone, so that a copy may be taken
// inside an interrupt.
#pragma once
#include <cstdint>

#include "dos/dos.h"
#include "tests/dos/tool_output.h"

namespace zelt::dos_tool {

struct ScreenCopy {
  std::uint8_t cells[80 * 25 * 2];
  std::uint8_t rowsByte;
  std::uint8_t cursorColumn;
  std::uint8_t cursorRow;
  std::uint8_t cursorStart;
  std::uint8_t cursorEnd;
};
static_assert(sizeof(ScreenCopy) == 4005);

inline void CopyScreen(ScreenCopy& copy) {
  dos::CopyFromFar(0xB800, 0, copy.cells, sizeof copy.cells);
  copy.rowsByte = dos::FarByte(0x40, 0x84);
  copy.cursorColumn = dos::FarByte(0x40, 0x50);
  copy.cursorRow = dos::FarByte(0x40, 0x51);
  copy.cursorStart = dos::FarByte(0x40, 0x61);
  copy.cursorEnd = dos::FarByte(0x40, 0x60);
}

inline void SaveScreen(const char* name, const ScreenCopy& copy) {
  SaveFile(name, &copy, sizeof copy);
}

}  // namespace zelt::dos_tool
