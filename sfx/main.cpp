// zeltsfx: the self-extracting stub. Run with "x", it extracts the archive appended to its own
// file into the current directory; otherwise it shows how to do that.
#include "console/console_start.h"
#include "console/keyboard.h"
#include "console/output.h"
#include "fs/codepage.h"
#include "fs/command_tail.h"
#include "fs/file.h"
#include "fs/own_program.h"
#include "fs/platform.h"
#include "sfx/extract.h"

namespace zelt::sfx {
namespace {

ExitHandler previousExitHandler = nullptr;

// Runs at every end of an extraction, an interrupted one included: the file being written is
// still under its temporary name and goes, so no partial file is left; the terminal gets back the
// mode that the comment's key wait changed.
void ExitCleanup() {
  SetExitHandler(previousExitHandler);
  DeletePendingOutput();
  RestoreKeyboard();
}

void ShowBanner() {
  WriteLine();
  WriteName(OwnProgramName());
  WriteLine(Msg(" - samorozpakowująca się paczka"));
  WriteLine(Msg("  programu Zelt  *  wersja 2.3"));
}

void ShowHint() {
  WriteLine();
  WriteLine(Msg("Jeśli uruchomisz ten program z parametrem \"x\","));
  WriteLine(Msg("to paczka zostanie rozpakowana do bieżącego katalogu"));
}

[[noreturn]] void Main(int argc, char** argv) {
  InitPlatform();
  StartConsole();
  ShowBanner();
  const char* refused = nullptr;
  if (!BuildCommandTail(argc, argv, &refused)) RefuseArgument(refused);
  scanPosition = 0;
  // Blanks before the letter are passed over wherever they stand, inside an argument too.
  while (IsBlank(CurrentChar()) || CurrentChar() == kSpaceInWord || CurrentChar() == kTabInWord)
    Advance();
  // Only the first character counts: "xyz" extracts as well.
  if (CurrentChar() == 'x' || CurrentChar() == 'X') {
    previousExitHandler = SetExitHandler(ExitCleanup);
    ExitProgram(ExtractOwnArchive());
  }
  ShowHint();
  ExitProgram(kExitOk);
}

}  // namespace
}  // namespace zelt::sfx

int main(int argc, char** argv) { zelt::sfx::Main(argc, argv); }
