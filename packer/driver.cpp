#include "packer/driver.h"

#include <string_view>

#include "archive/record_stream.h"
#include "codecs/limits.h"
#include "console/console_start.h"
#include "console/cursor.h"
#include "console/glyph_patch.h"
#include "console/host_video_adapter.h"
#include "console/keyboard.h"
#include "console/output.h"
#include "console/output_stream.h"
#include "console/progress.h"
#include "console/status_area.h"
#include "console/terminal.h"
#include "fs/codepage.h"
#include "fs/command_tail.h"
#include "fs/file.h"
#include "fs/own_program.h"
#include "fs/platform.h"
#include "packer/add_command.h"
#include "packer/delete_command.h"
#include "packer/extract_command.h"
#include "packer/list_command.h"
#include "packer/open_archive.h"
#include "packer/options.h"
#include "packer/repair_command.h"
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

// Usage lines are written with the DOS characters; the host shows its own switch character for
// a '/' that introduces an option and its own separator for '\'.
void UsageLine(std::string_view dosText) {
  std::string text = Msg(dosText);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '/' && i + 1 < text.size() && text[i + 1] != ' ') text[i] = kSwitchChar;
    if (text[i] == '\\') text[i] = kShownSeparator;
  }
  WriteLine(text);
}

bool OwnFileCarriesArchive() {
  File own;
  BindFile(own, OwnProgramPath());
  OpenExisting(own, Access::kRead);
  if (IoResult() != 0) return false;
  const bool carries = IsArchive(own) == kIsArchive;
  CloseFile(own);
  IoResult();
  return carries;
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

}  // namespace

void Pause() {
  if (!InputIsTerminal() || !OutputIsTerminal()) return;
  WriteText("-- Dalej --");
  FlushOutput();
  ReadKey();
  WriteRaw("\r           \r");
  FlushOutput();
}

void ShowUsage(bool detailed) {
  ShowCursor();
  const bool carriesArchive = OwnFileCarriesArchive();
  if (carriesArchive) {
    UsageLine("To jest samorozpakowująca się paczka");
    WriteLine();
  }
  UsageLine("Sposób użycia:");
  WriteText("  ");
  WriteName(OwnProgramName());
  UsageLine(carriesArchive
                ? " komenda [paczka[.zel]|. [gdzie-rozpakować\\] [pliki]] [/opcje]"
                : " komenda paczka[.zel] [gdzie-rozpakować\\] [pliki] [/opcje]");
  WriteLine();
  UsageLine("Komendy:");
  UsageLine("  ? - dokładniejsza informacja o sposobie użycia");
  UsageLine("  a - spakowanie plików");
  UsageLine("  d - skasowanie paczki / plików z paczki");
  UsageLine("  e - rozpakowanie plików pomijając ścieżki zapisane w paczce");
  UsageLine("  l - wypisanie zawartości archiwum");
  UsageLine("  t - sprawdzenie paczki bez rozpakowywania plików");
  UsageLine("  r - naprawa uszkodzonej paczki (nowa paczka obok)");
  UsageLine("  x - rozpakowanie plików z pełną ścieżką zapisaną w paczce");
  if (detailed) {
    WriteLine();
    if (ScreenRows() < 50) Pause();
    UsageLine("Opcje:");
    UsageLine("  /x<pliki>      - bez tych plików");
    UsageLine("  /m             - metoda pakowania:   (domyślnie /ml0)");
    UsageLine("    /m0          - bez pakowania");
    UsageLine("    /ml[stopień] - algorytm LZ (stopień kompresji: 0..4)");
    UsageLine("    /mr          - algorytm RLE");
    UsageLine("  /b<blok>       - wielkość bloku pakowania w kB (domyślnie 16)");
    UsageLine("  /a             - nie pomija plików, które już były spakowane / rozpakowane");
    UsageLine("  /z<plik>       - plik z komentarzem paczki");
    UsageLine("  /s[plik[.sfx]] - samorozpakowująca się paczka");
    UsageLine("  /n             - operacje bezpośrednio na paczce, bez tworzenia kopji");
    UsageLine("  /l             - bez długich nazw Windowsów 95");
    WriteLine();
    UsageLine("Na liście plików i po opcji /x:");
    UsageLine("  PATH\\*.txt         - tylko z danego katalogu");
    UsageLine("  PATH, PATH\\*\\*.txt - razem z podkatalogami");
    UsageLine("  brak listy plików  - katalog bieżący z podkatalogami");
    UsageLine("                       (jeśli nie ma opcji /x ani /z ani /s)");
  }
  ExitProgram(kExitOk);
}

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
  settings.plainBuffer.assign(kMaxCodecBlock, 0);
  settings.packedBuffer.assign(kMaxCodecBlock + kEncoderSlack, 0);
  DispatchCommand(command);
  ExitProgram(settings.fileErrors == 0 ? kExitOk : kExitError);
}

}  // namespace zelt
