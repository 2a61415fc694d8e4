// The console window behind standard output: its size, and a resize noticed by comparing it.
#include "console/terminal.h"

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

// A console window has its size whether it takes the screen control sequences itself or they
// are carried out with the buffer calls.
TerminalSize QueryTerminalSize() { return WindowSize(); }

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
