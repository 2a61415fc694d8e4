// STATUS.EXE: the status area on the BIOS screen. Writes 30 lines, opens the area, writes 5
// more and a progress line, and saves a copy of the screen (tests/dos/screen_copy.h) to
// SCREEN1.BIN; then closes the area and saves SCREEN2.BIN.
#include <string>

#include "console/cursor.h"
#include "console/output.h"
#include "console/output_stream.h"
#include "console/progress.h"
#include "console/status_area.h"
#include "tests/dos/screen_copy.h"

namespace {

zelt::dos_tool::ScreenCopy screen;

void SaveScreen(const char* name) {
  zelt::FlushOutput();
  zelt::dos_tool::CopyScreen(screen);
  zelt::dos_tool::SaveScreen(name, screen);
}

void Lines(int from, int to) {
  for (int i = from; i <= to; ++i) zelt::WriteLine("line " + std::to_string(i));
}

}  // namespace

int main(int, char**) {
  Lines(1, 30);
  zelt::HideCursor();
  zelt::OpenStatusArea();
  Lines(31, 35);
  zelt::ShowSizesLine(1234 * 1024, "->", 567 * 1024, true, 890 * 1024);
  SaveScreen("SCREEN1.BIN");
  zelt::CloseStatusArea();
  zelt::ShowCursor();
  SaveScreen("SCREEN2.BIN");
  return 0;
}
