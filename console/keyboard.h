// Cursor visibility, keys and the clock, as the commands need them.
#pragma once
#include <cstdint>

namespace zelt {

void HideCursor();
void ShowCursor();

// Takes a waiting key, if there is one; false when none is waiting (or there is no terminal).
bool TakeKey();
// Waits for one key without echo (only called when input and output are terminals).
void ReadKey();
// Keys are read in non-canonical mode without echo, set at the first key read; this gives the
// terminal its own mode back. The exit cleanup calls it (through ReleaseScreenAtExit).
void RestoreKeyboard();

// A monotonic tick count of 1/18.2 s.
std::uint32_t TickCount();

// Rows of the screen: the terminal's, or 25 when unknown.
int ScreenRows();

}  // namespace zelt
