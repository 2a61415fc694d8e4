// Keys from the terminal, as the commands need them.
#pragma once
namespace zelt {

// Takes a waiting key, if there is one; false when none is waiting (or there is no terminal).
bool TakeKey();
// Waits for one key without echo (only called when input and output are terminals).
void ReadKey();
// Keys are read in non-canonical mode without echo, set at the first key read; this gives the
// terminal its own mode back. The exit cleanup calls it (through ReleaseScreenAtExit).
void RestoreKeyboard();

}  // namespace zelt
