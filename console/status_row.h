// The status area as it stands on a terminal: the scroll region and the progress line on the
// last row. Internal to the console layer, beneath the text output (which calls
// BeforeScrollingText) and beneath the opening and closing of console/status_area.h.
#pragma once
#include <cstdint>
#include <string>

namespace zelt {

struct StatusArea {
  std::uint8_t reservedLines = 0;  // 2 while the bottom rows are reserved
  std::int32_t savedCursor = -1;   // set while a progress write has the cursor on the status row
};
extern StatusArea statusArea;

// Smallest screen that can spare two rows and still scroll (a region needs two rows).
constexpr int kMinStatusRows = 4;

struct StatusScreen {
  bool wanted = false;  // an area is open and standard output is a terminal
  bool active = false;  // the scroll region is set: the screen is large enough
  int rows = 0;         // the terminal's size when the region was set
  int columns = 0;
};
extern StatusScreen statusScreen;

// `savedCursor` while a sequence that saves and restores the cursor is on its way: the terminal,
// not the program, holds the position.
constexpr std::int32_t kCursorSavedInTerminal = 0;

// Sets the scroll region for the terminal's present size, keeping the cursor's line visible, and
// returns the state that holds once `out` is sent. After a resize everything below the cursor
// is blanked, since the terminal may have moved the old status line anywhere down there; at the
// opening only the two bottom rows are.
StatusScreen AddEstablishArea(std::string& out, bool afterResize);
// Resets the scroll region and blanks the two bottom rows; the cursor stays where it is.
void AddReleaseArea(std::string& out);
// Sends a sequence that saves and restores the cursor, with `savedCursor` marked meanwhile.
void SendScreenControl(const std::string& out);

// Puts `text` (code page 852) on the status row. A line that comes less than a twentieth of a
// second after the last drawing is held back and drawn at the next chance.
void DrawStatusRow(const std::string& text);
// Draws a held-back line now (before a wait, and at the close).
void DrawHeldStatusRow();
// Adds the held-back line, if any, to `out` and counts it as drawn.
void AddHeldStatusRow(std::string& out);
// Forgets the line: a newly opened area starts with a blank status row.
void ForgetStatusRow();

// Acts on a resize noted since the last call: sets the scroll region again for the new size and
// redraws the status row. Returns whether anything was sent.
bool FollowTerminalResize();

// The console output calls this before it adds text: the text must find the scroll region right
// for the terminal's present size, and a line held back long enough is drawn first.
void BeforeScrollingText();

}  // namespace zelt
