// The terminal behind standard output: its size and the news that it was resized.
#pragma once

namespace zelt {

struct TerminalSize {
  int rows = 0;
  int columns = 0;
};

// The size of the terminal on standard output (or, failing that, on standard input); zero rows
// and columns when neither is a terminal that knows its size.
TerminalSize QueryTerminalSize();

// From the first call on, a resize of the terminal (SIGWINCH) is noted; the handler only sets a
// flag, the console acts on it at its next drawing.
void WatchTerminalResize();
// True once after every noted resize.
bool TakeTerminalResize();

// Rows of the screen: the terminal's, or 25 when unknown.
int ScreenRows();

}  // namespace zelt
