// The console window behind standard output: its size, and a resize noticed by comparing it.
#include "console/terminal.h"

#include "console/keyboard.h"
#include "console/windows_console.h"
#include "fs/windows_api.h"

namespace zelt {
namespace {

bool watching = false;
TerminalSize lastSize;

TerminalSize WindowSize() {
  TerminalSize size;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return size;
  size.rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  size.columns = info.srWindow.Right - info.srWindow.Left + 1;
  return size;
}

}  // namespace

// Only a console that takes the screen control sequences can hold a status area; elsewhere the
// size is reported as unknown, which keeps the area closed.
TerminalSize QueryTerminalSize() {
  if (!ConsoleTakesSequences()) return {};
  return WindowSize();
}

int ScreenRows() {
  const int rows = WindowSize().rows;
  return rows > 0 ? rows : 25;
}

void WatchTerminalResize() {
  if (watching) return;
  lastSize = QueryTerminalSize();
  watching = true;
}

bool TakeTerminalResize() {
  if (!watching) return false;
  const TerminalSize now = QueryTerminalSize();
  if (now.rows == lastSize.rows && now.columns == lastSize.columns) return false;
  lastSize = now;
  return true;
}

}  // namespace zelt
