#include "packer/driver.h"

#include <string_view>

#include "codecs/limits.h"
#include "console/console_start.h"
#include "console/cursor.h"
#include "console/glyph_patch.h"
#include "console/host_video_adapter.h"
#include "console/output.h"
#include "console/status_area.h"
#include "fs/codepage.h"
#include "fs/command_tail.h"
#include "fs/file.h"
#include "fs/platform.h"
#include "packer/add_command.h"
#include "packer/delete_command.h"
#include "packer/extract_command.h"
#include "packer/list_command.h"
#include "packer/open_archive.h"
#include "packer/options.h"
#include "packer/repair_command.h"
#include "packer/usage.h"
#include "select/command_settings.h"

namespace zelt {
namespace {

ExitHandler previousExitHandler = nullptr;

// Runs at every end of the program once the command line has been read.
void ExitCleanup() {
  SetExitHandler(previousExitHandler);
  DeletePendingOutput();
  RemoveUnkeptClaim();
  ReleaseScreenAtExit();
}

void DispatchCommand(char command) {
  switch (command) {
    case 'A':
      AddCommand();
      break;
    case 'D':
      DeleteCommand();
      break;
    case 'E':
    case 'T':
    case 'X':
      ExtractCommand(command);
      break;
    case 'L':
    case 'V':
      ListCommand();
      break;
    case 'R':
      RepairCommand();
      break;
    case '?':
      ShowUsage(true);
    default:
      WriteText(Msg("Zła komenda: "));
      WriteText(std::string(1, command));
      WriteLine();
      ExitProgram(kExitError);
  }
}

// The words every POSIX program answers: "--help" and "-h" show the detailed usage, "--version"
// the banner that is already on the screen. They are taken before anything else on the line.
void AnswerHelpAndVersion(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--help" || word == "-h") ShowUsage(true);
    if (word == "--version") ExitProgram(kExitOk);
  }
}

// With room for one block buffer (kOneBlockBuffer), extraction decodes the blocks straight from
// the archive into the plain buffer and needs no packed one, and `a` leaves the block to the
// block coder's job and copies old entries through a small buffer.
constexpr std::size_t kSmallCopyBuffer = 1024;

void TakeWorkBuffers(char command) {
  if (!kOneBlockBuffer) {
    settings.plainBuffer.assign(kMaxCodecBlock, 0);
    settings.packedBuffer.assign(kMaxCodecBlock + kEncoderSlack, 0);
  } else if (command == 'A') {
    settings.plainBuffer.assign(kSmallCopyBuffer, 0);
  } else {
    settings.plainBuffer.assign(kMaxCodecBlock, 0);
  }
}

}  // namespace

char ReadCommandLine() {
  ResetSettings();
  scanPosition = 0;
  SkipBlanks();
  settings.selection.clear();
  while (IsSwitchChar(CurrentChar())) ParseOption();
  if (AtEndOfTail()) ShowUsage(false);
  const char command = UpperChar(CurrentChar());
  Advance();
  // Characters glued to the command letter are read as one option, the letter standing where
  // the switch character would stand: "am0" is "a -m0".
  if (!IsBlank(CurrentChar()) && !AtEndOfTail()) {
    StepBack();
    ParseOption();
  }
  SkipBlanks();
  while (!AtEndOfTail()) {
    if (IsSwitchChar(CurrentChar())) {
      ParseOption();
    } else {
      settings.selection += NextWord();
      settings.selection += ' ';
    }
  }
  return command;
}

void Main(int argc, char** argv) {
  InitPlatform();
  StartConsole();
  PatchPolishGlyphs(HostVideoAdapter());
  WriteLine();
  WriteLine(Msg("Paker plików  *  wersja " ZELT_VERSION));
  WriteLine();
  AnswerHelpAndVersion(argc, argv);
  const char* refused = nullptr;
  if (!BuildCommandTail(argc, argv, &refused)) RefuseArgument(refused);
  RunCommandLine();
}

void RunCommandLine() {
  const char command = ReadCommandLine();
  previousExitHandler = SetExitHandler(ExitCleanup);
  HideCursor();
  // The usage and the listing need none of the work buffers, which fill most of the DOS data
  // segment.
  if (command == '?') ShowUsage(true);
  if (command != 'L' && command != 'V') TakeWorkBuffers(command);
  DispatchCommand(command);
  ExitProgram(settings.fileErrors == 0 ? kExitOk : kExitError);
}

}  // namespace zelt
