// The program's surroundings on Windows: the console's break events, the wide command line, the
// module's own file name.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "fs/command_tail.h"
#include "fs/platform.h"
#include "fs/platform_host.h"
#include "fs/platform_windows.h"
#include "fs/utf16.h"
#include "fs/windows_api.h"

namespace zelt {
namespace {

// The words of the command line by the rules of the C runtime: blanks and tabs separate them,
// double quotes group, 2n backslashes before a quote stand for n, 2n+1 for n and a quote. The
// program's name, the first word, ends at the first blank outside quotes, backslashes as they are.
std::vector<std::wstring> SplitCommandLine(const wchar_t* line) {
  std::vector<std::wstring> words;
  const wchar_t* p = line;
  bool quoted = false;
  while (*p != L'\0' && (quoted || (*p != L' ' && *p != L'\t'))) {
    if (*p == L'"') quoted = !quoted;
    ++p;
  }
  for (;;) {
    while (*p == L' ' || *p == L'\t') ++p;
    if (*p == L'\0') return words;
    std::wstring word;
    quoted = false;
    while (*p != L'\0' && (quoted || (*p != L' ' && *p != L'\t'))) {
      std::size_t backslashes = 0;
      while (*p == L'\\') ++backslashes, ++p;
      if (*p == L'"') {
        word.append(backslashes / 2, L'\\');
        if (backslashes % 2 == 1) {
          word += L'"';
        } else if (quoted && p[1] == L'"') {
          word += L'"';  // a doubled quote inside quotes is one quote
          ++p;
        } else {
          quoted = !quoted;
        }
        ++p;
      } else {
        word.append(backslashes, L'\\');
        if (*p != L'\0' && (quoted || (*p != L' ' && *p != L'\t'))) word += *p++;
      }
    }
    words.push_back(std::move(word));
  }
}

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

// '/' is the switch character here, and also a separator that the host's calls take. A word that
// is not an option gets '\' for every '/'; so does the name that the options x, z and s carry.
void TurnSlashes(std::string& word) {
  std::size_t from = 0;
  if (!word.empty() && IsSwitchChar(word[0])) {
    const char letter = word.size() > 1 ? UpperAscii(word[1]) : '\0';
    if (letter != 'X' && letter != 'Z' && letter != 'S') return;
    from = 2;
  }
  for (std::size_t i = from; i < word.size(); ++i)
    if (word[i] == '/') word[i] = '\\';
}

// Whether argv holds the process's own arguments, as the C runtime made them.
bool OwnArguments(int argc, char** argv) {
  if (argc != __argc) return false;
  for (int i = 0; i < argc; ++i)
    if (std::strcmp(argv[i], __argv[i]) != 0) return false;
  return true;
}

}  // namespace

// Runs on a thread of its own. Ctrl-C and Ctrl-Break are only noted; the main thread ends the
// program at its next file or console operation. A closing console ends the process as soon as
// this returns, so the handler gives the main thread time for the exit cleanup first.
BOOL WINAPI NoteConsoleBreak(DWORD event) {
  NoteBreakRequest();
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
    Sleep(5000);
  return TRUE;
}

void InitPlatform() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  SetConsoleCtrlHandler(NoteConsoleBreak, TRUE);
}

// The C runtime's own argv went through the ANSI code page, which may have lost letters; for
// the program's own arguments the wide command line is read instead. Any other argv (a test's)
// is taken as UTF-8.
bool BuildCommandTail(int argc, char** argv, const char** refused) {
  static std::string refusedText;  // the refused argument as typed, in UTF-8
  std::vector<std::wstring> words;
  if (OwnArguments(argc, argv)) {
    words = SplitCommandLine(GetCommandLineW());
  } else {
    for (int i = 1; i < argc; ++i) {
      const std::u16string wide = Utf8ToUtf16(argv[i]);
      words.emplace_back(wide.begin(), wide.end());
    }
  }
  std::vector<std::optional<std::string>> narrow;
  for (const std::wstring& wide : words) {
    auto word = NarrowName(wide);
    if (word) TurnSlashes(*word);
    narrow.push_back(std::move(word));
  }
  const std::size_t stop = JoinCommandTail(std::move(narrow));
  if (stop == words.size()) return true;
  refusedText = Utf8Name(words[stop]);
  if (refused != nullptr) *refused = refusedText.c_str();
  return false;
}

std::string OwnProgramPath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  return NarrowName(buffer).value_or(std::string());
}

}  // namespace zelt
