// Keys from the console on standard input, read as input events: no line editing, no echo.
#include "console/keyboard.h"

#include "console/output_stream.h"
#include "console/status_row.h"
#include "fs/platform.h"
#include "fs/windows_api.h"

namespace zelt {
namespace {

constexpr DWORD kIdleMs = 10;         // TakeKey's wait, so that a polling caller is paced
constexpr DWORD kBreakCheckMs = 100;  // ReadKey wakes up this often to honour a break

DWORD originalMode = 0;
bool modeChanged = false;

HANDLE Input() { return GetStdHandle(STD_INPUT_HANDLE); }

bool EnterKeyMode() {
  if (modeChanged) return true;
  DWORD mode = 0;
  if (!GetConsoleMode(Input(), &mode)) return false;
  originalMode = mode;
  // Processed input stays on: Ctrl-C is still a break, not a key.
  if (!SetConsoleMode(Input(), mode & ~DWORD(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT))) return false;
  modeChanged = true;
  return true;
}

bool IsModifier(WORD key) {
  return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_CAPITAL ||
         key == VK_NUMLOCK || key == VK_SCROLL || key == VK_LWIN || key == VK_RWIN;
}

// Takes the waiting input events; true when one of them was a key pressed.
bool TakeWaitingKey(DWORD timeoutMs) {
  if (WaitForSingleObject(Input(), timeoutMs) != WAIT_OBJECT_0) return false;
  INPUT_RECORD records[32];
  DWORD count = 0;
  if (!ReadConsoleInputW(Input(), records, 32, &count)) return false;
  for (DWORD i = 0; i < count; ++i)
    if (records[i].EventType == KEY_EVENT && records[i].Event.KeyEvent.bKeyDown &&
        !IsModifier(records[i].Event.KeyEvent.wVirtualKeyCode))
      return true;
  return false;
}

// Whatever was written is on the screen before the program waits.
void ShowEverything() {
  FlushOutput();
  DrawHeldStatusRow();
}

}  // namespace

bool TakeKey() {
  CheckBreak();
  if (!InputIsTerminal() || !EnterKeyMode()) return false;
  ShowEverything();
  return TakeWaitingKey(kIdleMs);
}

void ReadKey() {
  CheckBreak();
  if (!InputIsTerminal() || !EnterKeyMode()) return;
  ShowEverything();
  for (;;) {
    const bool key = TakeWaitingKey(kBreakCheckMs);
    CheckBreak();
    DrawHeldStatusRow();  // follows a resize while the program waits
    if (key) return;
  }
}

void RestoreKeyboard() {
  if (!modeChanged) return;
  SetConsoleMode(Input(), originalMode);
  modeChanged = false;
}

}  // namespace zelt
