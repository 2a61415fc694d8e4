// Standard output and input on Windows. A console gets the text as UTF-16 through WriteConsoleW,
// with virtual-terminal processing switched on where the console has it; where it has not, the
// few screen control sequences this program sends are carried out with the console buffer calls.
// Redirected output gets the UTF-8 bytes, and never a control sequence.
#include <string>

#include "console/output_host.h"
#include "console/windows_console.h"
#include "fs/utf16.h"
#include "fs/windows_api.h"

namespace zelt {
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
  while (back < 4 && back < end && (static_cast<unsigned char>(text[end - 1 - back]) & 0xC0) == 0x80)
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
    if (!WriteConsoleW(Output(), text.data(), ask, &written, nullptr) || written == 0)
      return false;
    text.remove_prefix(written);
  }
  return true;
}

// A console without sequences: cursor visibility is set by the buffer call, every other
// sequence is dropped (the status area stays closed there, see terminal_windows.cpp).
bool WritePlainConsole(std::u16string_view text) {
  std::u16string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != 0x1B) {
      plain += text[i];
      continue;
    }
    std::size_t end = i + 1;
    if (end < text.size() && text[end] == u'[') {
      ++end;
      while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) ++end;
    }
    const std::u16string_view sequence = text.substr(i, end - i + 1);
    if (sequence == u"\x1b[?25l" || sequence == u"\x1b[?25h") {
      CONSOLE_CURSOR_INFO cursor;
      if (GetConsoleCursorInfo(Output(), &cursor)) {
        cursor.bVisible = sequence == u"\x1b[?25h";
        SetConsoleCursorInfo(Output(), &cursor);
      }
    }
    i = end;
  }
  return WriteConsoleText(plain);
}

}  // namespace

bool ConsoleTakesSequences() { return ConsoleState() == 2; }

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
  return ConsoleState() == 2 ? WriteConsoleText(text) : WritePlainConsole(text);
}

bool HostOutputIsTerminal() { return ConsoleState() != 0; }

bool HostInputIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

}  // namespace zelt
