// STATUS.EXE: the status area on the BIOS screen. Writes 30 lines, opens the area, writes 5
// more and a progress line, and saves the text memory (80 x 25 cells at B800h) with the BIOS
// rows byte after it to SCREEN1.BIN; then closes the area and saves SCREEN2.BIN.
#include <cstdint>
#include <string>

#include "console/cursor.h"
#include "console/output.h"
#include "console/output_stream.h"
#include "console/progress.h"
#include "console/status_area.h"
#include "dos/dos.h"
#include "tests/dos/tool_output.h"

namespace {

constexpr std::uint32_t kScreenBytes = 80 * 25 * 2;
std::uint8_t screen[kScreenBytes + 1];

void SaveScreen(const char* name) {
  zelt::FlushOutput();
  zelt::dos::CopyFromFar(0xB800, 0, screen, kScreenBytes);
  screen[kScreenBytes] = zelt::dos::FarByte(0x40, 0x84);
  zelt::dos_tool::SaveFile(name, screen, sizeof screen);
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
