/*
 * Prints the usage and ends the program. Whether the program's own file carries an archive is
 * found out first, as it decides the heading and the syntax line; `detailed` then adds the options
 * and the file lists. Fixed text goes through UsageLine, which adapts slashes to the host.
 */
#include "packer/usage.h"

#include <string>
#include <string_view>

#include "archive/record_stream.h"
#include "console/cursor.h"
#include "console/keyboard.h"
#include "console/output.h"
#include "console/output_stream.h"
#include "console/terminal.h"
#include "fs/codepage.h"
#include "fs/file.h"
#include "fs/own_program.h"
#include "fs/platform.h"

namespace zelt {
namespace {

// Usage lines are written with the DOS characters; the host shows its own switch character for
// a '/' that introduces an option and its own separator for '\'.
void UsageLine(std::string_view dosText) {
  std::string text = Msg(dosText);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // In "/ml0" the '/' changes; in "paczki / plików" a space follows, so it stays. Both
    // replacements are one character for one, which keeps the columns aligned.
    if (text[i] == '/' && i + 1 < text.size() && text[i + 1] != ' ') text[i] = kSwitchChar;
    if (text[i] == '\\') text[i] = kShownSeparator;
  }
  WriteLine(text);
}

bool OwnFileCarriesArchive() {
  File own;
  BindFile(own, OwnProgramPath());
  OpenExisting(own, Access::kRead);
  // A program file that cannot be opened counts as carrying no archive, so the usage still appears
  // in its ordinary form.
  if (IoResult() != 0) return false;
  const bool carries = IsArchive(own) == kIsArchive;
  CloseFile(own);
  IoResult();
  return carries;
}

// Waits for a key between two screens of the usage, when someone is there to press it.
void Pause() {
  // Both ends must be a terminal: redirected output would receive the prompt, and redirected input
  // has nobody to press a key.
  if (!InputIsTerminal() || !OutputIsTerminal()) return;
  WriteText("-- Dalej --");
  // The prompt has to be on the screen before ReadKey blocks.
  FlushOutput();
  ReadKey();
  // Overwrites the 11 characters of the prompt with blanks and returns to the line's start, so the
  // next line begins clean.
  WriteRaw("\r           \r");
  FlushOutput();
}

}  // namespace

void ShowUsage(bool detailed) {
  ShowCursor();
  const bool carriesArchive = OwnFileCarriesArchive();
  if (carriesArchive) {
    UsageLine("To jest samorozpakowująca się paczka");
    WriteLine();
  }
  UsageLine("Sposób użycia:");
  WriteText("  ");
  // Written apart from UsageLine, which would change slashes within the name.
  WriteName(OwnProgramName());
  UsageLine(carriesArchive ? " komenda [paczka[.zel]|. [gdzie-rozpakować\\] [pliki]] [/opcje]"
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
    // The detailed text takes 31 lines, or 33 with the self-extracting heading, so it does not fit
    // a 25-row screen in one piece.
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

}  // namespace zelt
