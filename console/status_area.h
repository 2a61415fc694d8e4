// The status area at the bottom of a terminal: reserved while a command works, released at its
// end and by the exit cleanup.
#pragma once
#include <cstdint>

namespace zelt {

struct StatusArea {
  std::uint8_t reservedLines = 0;     // 2 while the bottom rows are reserved
  std::int32_t savedCursor = -1;      // set while a progress write has the cursor on the status row
};
extern StatusArea statusArea;

void OpenStatusArea();
void CloseStatusArea();

// The exit cleanup's part: releases a reserved area, puts the cursor back, prints "Przerwane"
// when a command was cut short, and shows the cursor.
void ReleaseScreenAtExit();

}  // namespace zelt
