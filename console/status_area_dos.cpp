// The status area on the BIOS screen: the two bottom rows are taken out of the teletype's
// scrolling by lowering the BIOS rows byte by 2 while the area is reserved; the progress line
// goes on the last row between a save and a restore of the cursor. Only when standard output is
// the console: redirected output gets the messages and no progress line.
#include <string>

#include "console/bios_screen.h"
#include "console/cursor.h"
#include "console/output.h"
#include "console/output_stream.h"
#include "console/status_area.h"
#include "console/status_row.h"
#include "fs/platform.h"

namespace zelt {

StatusArea statusArea;
StatusScreen statusScreen;

namespace {

// The rows byte as it was before the area was reserved, while it is.
std::uint8_t ScreenRowsByte() { return static_cast<std::uint8_t>(bios::RowsByte() + 2); }

// Raises the rows byte again and blanks the status row; row R-1 is blank already.
void GiveRowsBack() {
  const std::uint8_t r = ScreenRowsByte();
  bios::SetRowsByte(r);
  statusArea.reservedLines = 0;
  bios::ClearRect(0, r, static_cast<std::uint8_t>(bios::Columns() - 1), r, bios::kPlainAttribute);
}

}  // namespace

void OpenStatusArea() {
  if (statusArea.reservedLines != 0) return;
  CheckBreak();
  statusArea.savedCursor = -1;
  statusScreen = {};
  // Below four rows nothing could scroll above the area; a redirected output has none.
  const std::uint8_t r = bios::RowsByte();
  if (!OutputIsTerminal() || r < 3) {
    statusArea.reservedLines = 2;  // a command cut short still says so
    return;
  }
  FlushOutput();
  const auto lastColumn = static_cast<std::uint8_t>(bios::Columns() - 1);
  // The screen moves up first when the cursor is on one of the two rows, so that its line and
  // the lines above it stay visible just above the reserved rows; only then are those two rows
  // blanked. (Blanking them first would wipe the last lines written.)
  const int y = bios::GetCursor() >> 8;
  if (y > r - 2) {
    bios::ScrollRect(0, 0, r, lastColumn, static_cast<std::uint8_t>(y - (r - 2)),
                     bios::kPlainAttribute);
    bios::SetCursor(static_cast<std::uint8_t>(bios::GetCursor()), static_cast<std::uint8_t>(r - 2));
  }
  bios::ClearRect(0, static_cast<std::uint8_t>(r - 1), lastColumn, r, bios::kPlainAttribute);
  bios::SetRowsByte(static_cast<std::uint8_t>(r - 2));
  statusArea.reservedLines = 2;
  statusScreen = {.wanted = true, .active = true, .rows = r + 1, .columns = lastColumn + 1};
}

void CloseStatusArea() {
  if (statusArea.reservedLines == 0) return;
  CheckBreak();
  FlushOutput();
  if (statusScreen.active) {
    GiveRowsBack();
  } else {
    statusArea.reservedLines = 0;
  }
  statusScreen = {};
}

void DrawStatusRow(const std::string& text) {
  if (!statusScreen.active) return;
  FlushOutput();
  statusArea.savedCursor = bios::GetCursor();
  bios::SetCursor(0, ScreenRowsByte());
  WriteText(text);
  FlushOutput();
  bios::SetCursor(static_cast<std::uint16_t>(statusArea.savedCursor));
  statusArea.savedCursor = -1;
}

// Every line is drawn at once: nothing is held back, and the screen never changes size.
void DrawHeldStatusRow() {}
void BeforeScrollingText() {}
bool FollowTerminalResize() { return false; }

void ReleaseScreenAtExit() {
  if (statusArea.savedCursor != -1)
    bios::SetCursor(static_cast<std::uint16_t>(statusArea.savedCursor));
  statusArea.savedCursor = -1;
  const bool cutShort = statusArea.reservedLines != 0;
  if (cutShort && statusScreen.active) GiveRowsBack();
  statusScreen = {};
  if (cutShort) {
    WriteLine();
    WriteLine("Przerwane");
    statusArea.reservedLines = 0;
  }
  ShowCursor();
}

}  // namespace zelt
