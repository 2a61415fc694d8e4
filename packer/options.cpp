#include "packer/options.h"

#include <algorithm>
#include <string>

#include "archive/layout.h"
#include "console/output.h"
#include "fs/codepage.h"
#include "fs/command_tail.h"
#include "fs/file.h"
#include "fs/host_path.h"
#include "fs/long_names.h"
#include "fs/path_parts.h"
#include "fs/platform.h"
#include "packer/usage.h"
#include "select/command_settings.h"
#include "select/selection_list.h"

namespace zelt {
namespace {

// Set by the build: the stubs' directory of an installation, relative to the program's own.
#ifndef ZELT_STUB_DIR_FROM_PROGRAM
#define ZELT_STUB_DIR_FROM_PROGRAM "../lib/zelt/"
#endif
constexpr const char* kInstalledStubDirectory = ZELT_STUB_DIR_FROM_PROGRAM;

// "Zły parametr: " with the host's switch character and the option text as typed.
[[noreturn]] void BadOption(const std::string& typed) {
  WriteText(Msg("Zły parametr: "));
  WriteRaw(std::string(1, kSwitchChar));
  WriteName(WordText(typed));
  WriteLine();
  ExitProgram(kExitError);
}

// The typed character, or nothing for the carriage return that ends the tail.
std::string Typed(char c) { return c == '\r' ? std::string() : std::string(1, c); }

void ParseMethod(char letter) {
  const char kind = CurrentChar();
  Advance();
  switch (UpperChar(kind)) {
    case '0':
      settings.method.clear();
      break;
    case 'L':
      settings.method = LzDescriptor(0);
      if (CurrentChar() >= '0' && CurrentChar() <= '8') {
        settings.method[6] = static_cast<char>(CurrentChar() - '0');
        Advance();
      }
      break;
    case 'R':
      settings.method = RleDescriptor();
      break;
    default:
      BadOption(Typed(letter) + Typed(kind));
  }
}

// Block sizes are 1 to 32 kB: a larger one does not fit the work buffers and 0 makes no
// progress, so both are refused here rather than failing later.
void ParseBlockSize(char letter) {
  const std::size_t digitsStart = scanPosition;
  ReadNumber(16);
  const std::string digits = CommandTail().substr(digitsStart, scanPosition - digitsStart);
  unsigned kilobytes = digits.empty() ? 16 : 0;
  for (char c : digits) kilobytes = std::min(kilobytes * 10 + unsigned(c - '0'), 1000u);
  if (kilobytes == 0 || kilobytes > 32) BadOption(Typed(letter) + digits);
  settings.blockSize = static_cast<std::uint16_t>(kilobytes * 1024u);
}

// A stub named without a directory is looked for beside the program, then in the directory an
// installation puts the stubs in, given relative to the program's own directory so that the
// installed tree may be moved as a whole.
void FindStubFile() {
  const bool bare = settings.stubFile.find_first_of("\\:") == std::string::npos;
  const std::string name = settings.stubFile;
  AddDefaultDir(settings.stubFile, DirPart(OwnProgramPath()));
  if (!bare || FileOpens(settings.stubFile)) return;
  std::string installed = DirPart(OwnProgramPath()) + kInstalledStubDirectory + name;
  for (char& c : installed)
    if (c == '/') c = '\\';
  installed = ExpandFullPath(installed);
  if (FileOpens(installed)) settings.stubFile = installed;
}

void ParseStub() {
  if (IsSwitchChar(CurrentChar())) {
    settings.stubFile.clear();
  } else {
    settings.stubFile = WordText(NextWord());
  }
  if (settings.stubFile.empty()) {
    settings.stubFile = OwnProgramPath();
  } else {
    AddDefaultExt(settings.stubFile, ".sfx");
    FindStubFile();
  }
}

}  // namespace

void ParseOption() {
  Advance();  // the switch character, or the command letter standing in its place
  const char letter = CurrentChar();
  Advance();
  switch (UpperChar(letter)) {
    case 'X':
      if (!IsBlank(CurrentChar()) && !AtEndOfTail() && !IsSwitchChar(CurrentChar())) {
        settings.selection += NextWord();
        settings.selection += kExclusionMark;
        settings.selection += ' ';
      }
      break;
    case 'M':
    case 'C':
      ParseMethod(letter);
      break;
    case 'B':
      ParseBlockSize(letter);
      break;
    case 'A':
      settings.processAll = true;
      break;
    case 'Z':
      settings.commentFile = WordText(NextWord());
      break;
    case 'S':
      ParseStub();
      break;
    case 'N':
      settings.inPlace = true;
      break;
    case 'L':
      settings.noLongNames = true;
      break;
    case '?':
      ShowUsage(true);
    default:
      BadOption(Typed(letter));
  }
  SkipBlanks();
}

}  // namespace zelt
