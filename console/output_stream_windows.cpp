// Standard output and input on Windows. A console gets the text as UTF-16: through WriteConsoleW,
// with virtual-terminal processing switched on, where the console has it; where it has not, the
// text and the few screen control sequences this program sends are carried out with the console
// buffer calls (console/legacy_console.h). Redirected output gets the UTF-8 bytes, and never a
// control sequence.
#include <string>

#include "console/legacy_console.h"
#include "console/output_stream_host.h"
#include "fs/codepage.h"
#include "fs/utf16.h"
#include "fs/windows_api.h"

namespace zelt {

std::string HostText(std::string_view cp852) { return Cp852ToUtf8(cp852); }
namespace {

int consoleState = -1;  // unknown until first asked; 0 redirected, 1 console, 2 with sequences
std::string carried;    // the start of a UTF-8 character cut off by the end of the last write

HANDLE Output() { return GetStdHandle(STD_OUTPUT_HANDLE); }

int ConsoleState() {
  if (consoleState >= 0) return consoleState;
  DWORD mode = 0;
  if (!GetConsoleMode(Output(), &mode)) {
    consoleState = 0;
  } else {
    const DWORD wanted = mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
    consoleState = SetConsoleMode(Output(), wanted) ? 2 : 1;
  }
  return consoleState;
}

// The bytes up to the last whole UTF-8 character; the rest waits for the next write.
std::string WholeCharacters(std::string_view bytes) {
  std::string text = carried;
  text += bytes;
  std::size_t end = text.size();
  std::size_t back = 0;
  while (back < 4 && back < end &&
         (static_cast<unsigned char>(text[end - 1 - back]) & 0xC0) == 0x80)
    ++back;
  if (back < end) {
    const auto lead = static_cast<unsigned char>(text[end - 1 - back]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length > back + 1) end -= back + 1;
  }
  carried = text.substr(end);
  text.resize(end);
  return text;
}

bool WriteConsoleText(std::u16string_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(text.size(), 16384));
    if (!WriteConsoleW(Output(), text.data(), ask, &written, nullptr) || written == 0) return false;
    text.remove_prefix(written);
  }
  return true;
}

// The console buffer calls, in coordinates of the console's window.
struct ConsoleBuffer final : ScreenBuffer {
  CONSOLE_SCREEN_BUFFER_INFO Info() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(Output(), &info);
    return info;
  }
  COORD At(ScreenPoint at) {
    const CONSOLE_SCREEN_BUFFER_INFO info = Info();
    return {static_cast<SHORT>(info.srWindow.Left + at.column),
            static_cast<SHORT>(info.srWindow.Top + at.row)};
  }
  ScreenPoint WindowSize() override {
    const CONSOLE_SCREEN_BUFFER_INFO info = Info();
    return {info.srWindow.Right - info.srWindow.Left + 1,
            info.srWindow.Bottom - info.srWindow.Top + 1};
  }
  ScreenPoint Cursor() override {
    const CONSOLE_SCREEN_BUFFER_INFO info = Info();
    return {info.dwCursorPosition.X - info.srWindow.Left,
            info.dwCursorPosition.Y - info.srWindow.Top};
  }
  void SetCursor(ScreenPoint at) override { SetConsoleCursorPosition(Output(), At(at)); }
  void Put(ScreenPoint at, std::u16string_view text) override {
    DWORD written = 0;
    const std::wstring wide(text.begin(), text.end());
    WriteConsoleOutputCharacterW(Output(), wide.data(), static_cast<DWORD>(wide.size()), At(at),
                                 &written);
    FillConsoleOutputAttribute(Output(), Info().wAttributes, static_cast<DWORD>(wide.size()),
                               At(at), &written);
  }
  void Blank(ScreenPoint from, int count) override {
    if (count <= 0) return;
    DWORD written = 0;
    FillConsoleOutputCharacterW(Output(), L' ', static_cast<DWORD>(count), At(from), &written);
    FillConsoleOutputAttribute(Output(), Info().wAttributes, static_cast<DWORD>(count), At(from),
                               &written);
  }
  void ScrollUp(int top, int bottom) override {
    const CONSOLE_SCREEN_BUFFER_INFO info = Info();
    const SMALL_RECT moved = {info.srWindow.Left, static_cast<SHORT>(info.srWindow.Top + top + 1),
                              info.srWindow.Right, static_cast<SHORT>(info.srWindow.Top + bottom)};
    const SMALL_RECT clip = {info.srWindow.Left, static_cast<SHORT>(info.srWindow.Top + top),
                             info.srWindow.Right, static_cast<SHORT>(info.srWindow.Top + bottom)};
    CHAR_INFO fill{};
    fill.Char.UnicodeChar = L' ';
    fill.Attributes = info.wAttributes;
    ScrollConsoleScreenBufferW(Output(), &moved, &clip, At({0, top}), &fill);
  }
  void SetCursorVisible(bool visible) override {
    CONSOLE_CURSOR_INFO cursor;
    if (GetConsoleCursorInfo(Output(), &cursor)) {
      cursor.bVisible = visible;
      SetConsoleCursorInfo(Output(), &cursor);
    }
  }
};

bool WriteThroughBufferCalls(std::u16string_view text) {
  static ConsoleBuffer buffer;
  static LegacyConsole console(buffer);
  console.Write(text);
  return true;
}

}  // namespace

bool HostWriteOutput(std::string_view bytes) {
  if (ConsoleState() == 0) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      DWORD written = 0;
      if (!WriteFile(Output(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                     &written, nullptr) ||
          written == 0)
        return false;
      done += written;
    }
    return true;
  }
  const std::u16string text = Utf8ToUtf16(WholeCharacters(bytes));
  return ConsoleState() == 2 ? WriteConsoleText(text) : WriteThroughBufferCalls(text);
}

bool HostOutputIsTerminal() { return ConsoleState() != 0; }

// A console is drawn on through virtual-terminal sequences or the console's own calls.
bool HostTerminalTakesControl() { return true; }

bool HostInputIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

}  // namespace zelt
