// Opening and closing the status area, and its release when the program ends.
#include "console/status_area.h"

#include <string>

#include "console/cursor.h"
#include "console/keyboard.h"
#include "console/output.h"
#include "console/output_stream.h"
#include "console/screen_codes.h"
#include "console/status_row.h"
#include "console/terminal.h"
#include "fs/platform.h"

namespace zelt {

void OpenStatusArea() {
  if (statusArea.reservedLines != 0) return;
  CheckBreak();
  statusArea.savedCursor = -1;
  if (OutputTakesScreenControl()) {
    WatchTerminalResize();
    TakeTerminalResize();  // the size is read right now
    std::string out;
    const StatusScreen next = AddEstablishArea(out, false);
    ForgetStatusRow();
    SendScreenControl(out);
    statusScreen = next;
  }
  // Without a terminal nothing is drawn, but the command's area still counts as open, so that
  // a command cut short says so.
  statusArea.reservedLines = 2;
}

void CloseStatusArea() {
  if (statusArea.reservedLines == 0) return;
  CheckBreak();
  FollowTerminalResize();
  if (statusScreen.active) {
    std::string out;
    AddHeldStatusRow(out);  // the final state is always drawn, if only for this moment
    AddReleaseArea(out);
    SendScreenControl(out);
  }
  statusScreen = {};
  ForgetStatusRow();
  statusArea.reservedLines = 0;
}

void ReleaseScreenAtExit() {
  // The exit chain acts on no break while it runs. Called outside it, the only break checks in
  // here are in the message and in ShowCursor: by then the screen state is cleared, so a second
  // pass repeats nothing, and "Przerwane" counts as said only once it was written.
  if (statusArea.savedCursor != -1 && OutputTakesScreenControl()) {
    std::string back;
    RestoreCursor(back);
    WriteControl(back);
  }
  statusArea.savedCursor = -1;
  FollowTerminalResize();  // the cursor's line must be above the rows that are cleared
  std::string out;
  if (statusScreen.active) AddReleaseArea(out);
  statusScreen = {};
  ForgetStatusRow();
  if (!out.empty()) WriteControl(out);
  if (statusArea.reservedLines != 0) {
    WriteLine();
    WriteLine("Przerwane");
    statusArea.reservedLines = 0;
  }
  ShowCursor();
  RestoreKeyboard();
}

}  // namespace zelt
