// Keys from the terminal on standard input, read in non-canonical mode without echo.
#include "console/keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "console/output_stream.h"
#include "console/status_row.h"
#include "fs/platform.h"

namespace zelt {
namespace {

// The bytes of one key (an escape sequence, a UTF-8 character) arrive together; a gap this long
// ends the key.
constexpr int kBurstMs = 30;
// TakeKey waits this long for a key before it answers "none", so that a caller that polls in a
// loop is paced instead of spinning.
constexpr int kIdleMs = 10;
// ReadKey wakes up this often to honour a break.
constexpr int kBreakCheckMs = 100;

termios originalMode{};
bool modeChanged = false;

// A background job that touched the terminal would be stopped; it gets no keys instead.
bool MayUseKeyboard() {
  if (!InputIsTerminal()) return false;
  const pid_t foreground = tcgetpgrp(STDIN_FILENO);
  return foreground == -1 || foreground == getpgrp();
}

bool EnterKeyMode() {
  if (modeChanged) return true;
  termios mode{};
  if (tcgetattr(STDIN_FILENO, &mode) != 0) return false;
  originalMode = mode;
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &mode) != 0) return false;
  modeChanged = true;
  return true;
}

bool InputWaiting(int timeoutMs) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return poll(&input, 1, timeoutMs) > 0 && (input.revents & POLLIN) != 0;
}

bool ReadByte(unsigned char& byte) {
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

bool NextByte(unsigned char& byte) { return InputWaiting(kBurstMs) && ReadByte(byte); }

// Reads what belongs to the key that began with `first`.
void ReadRestOfKey(unsigned char first) {
  unsigned char byte = 0;
  if (first == 0x1B) {
    if (!NextByte(byte)) return;  // the Esc key itself
    if (byte == 'O') {            // SS3: one more byte
      NextByte(byte);
    } else if (byte == '[') {                             // CSI: parameters up to a final byte
      if (NextByte(byte) && byte == '[') NextByte(byte);  // the Linux console's F1..F5
      for (int i = 0; i < 32 && !(byte >= 0x40 && byte <= 0x7E); ++i)
        if (!NextByte(byte)) return;
    }
    return;  // otherwise Alt with a key: two bytes, one key
  }
  int continuation = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
  while (continuation-- > 0 && NextByte(byte)) {
  }
}

bool ReadOneKey() {
  unsigned char first = 0;
  if (!ReadByte(first)) return false;
  ReadRestOfKey(first);
  return true;
}

// Whatever was written is on the screen before the program waits.
void ShowEverything() {
  FlushOutput();
  DrawHeldStatusRow();
}

}  // namespace

bool TakeKey() {
  CheckBreak();
  if (!MayUseKeyboard() || !EnterKeyMode()) return false;
  ShowEverything();
  return InputWaiting(kIdleMs) && ReadOneKey();
}

void ReadKey() {
  CheckBreak();
  if (!MayUseKeyboard() || !EnterKeyMode()) return;
  ShowEverything();
  for (;;) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int n = poll(&input, 1, kBreakCheckMs);
    CheckBreak();
    DrawHeldStatusRow();  // follows a resize while the program waits
    if (n > 0) {
      if ((input.revents & POLLIN) != 0) ReadOneKey();
      return;  // a key, or a terminal that hung up
    }
    if (n < 0 && errno != EINTR) return;
  }
}

void RestoreKeyboard() {
  if (!modeChanged) return;
  // Ended in the background (stopped and continued with bg): putting the mode back must not stop
  // the program again.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, &previous);
  tcsetattr(STDIN_FILENO, TCSANOW, &originalMode);
  sigaction(SIGTTOU, &previous, nullptr);
  modeChanged = false;
}

}  // namespace zelt
