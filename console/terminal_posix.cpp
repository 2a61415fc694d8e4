/*
 * Reads the terminal's size by ioctl and turns SIGWINCH into a flag, which the handler raises and
 * the next TakeTerminalResize clears, so several resizes between two polls count as one.
 */
#include "console/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>

namespace zelt {
namespace {

volatile std::sig_atomic_t resized = 0;
bool watching = false;

extern "C" void NoteResize(int) { resized = 1; }

bool SizeOf(int fd, TerminalSize& size) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  size.rows = ws.ws_row;
  size.columns = ws.ws_col;
  return true;
}

}  // namespace

TerminalSize QueryTerminalSize() {
  TerminalSize size;
  if (!SizeOf(STDOUT_FILENO, size)) SizeOf(STDIN_FILENO, size);
  return size;
}

int ScreenRows() {
  const int rows = QueryTerminalSize().rows;
  return rows > 0 ? rows : 25;
}

void WatchTerminalResize() {
  if (watching) return;
  struct sigaction action {};
  action.sa_handler = NoteResize;
  action.sa_flags = SA_RESTART;  // a resize must not fail a write or a read
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, nullptr);
  watching = true;
}

bool TakeTerminalResize() {
  if (resized == 0) return false;
  // Cleared before returning, so a resize that comes while the caller redraws raises the flag
  // again and is seen next time.
  resized = 0;
  return true;
}

}  // namespace zelt
