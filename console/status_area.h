// The status area at the bottom of a terminal: reserved while a command works, released at its
// end and by the exit cleanup.
// Its state, `StatusArea`, is in console/status_row.h.
#pragma once

namespace zelt {

void OpenStatusArea();
void CloseStatusArea();

// The exit cleanup's part: releases a reserved area, puts the cursor back, prints "Przerwane"
// when a command was cut short, and shows the cursor.
void ReleaseScreenAtExit();

}  // namespace zelt
