// The terminal's screen control sequences. Each adds its bytes to a string, so that a whole
// redraw can be sent in one write. Rows and columns are counted from 0.
#pragma once
#include <string>

namespace zelt {

// The terminal keeps one saved cursor position; saving and restoring it stand in for reading
// the cursor and putting it back.
void SaveCursor(std::string& out);
void RestoreCursor(std::string& out);
void SetCursor(std::string& out, int column, int row);
void MoveCursorUp(std::string& out, int rows);

// Blank whole rows (the cursor is left on the last of them) or everything from the cursor on.
void ClearRows(std::string& out, int top, int bottom);
void ClearBelowCursor(std::string& out);
void ClearToEndOfRow(std::string& out);

// Output scrolls within rows top..bottom. Terminals move the cursor home when the region is
// set, so callers save and restore the cursor around these.
void SetScrollRegion(std::string& out, int top, int bottom);
void ResetScrollRegion(std::string& out);

// Moves the cursor down one row per line, scrolling the screen up where it reaches the bottom of
// the scroll region, then back up by as many rows: afterwards at least `rows` rows lie below the
// cursor's line, which keeps its text and column.
void MakeRoomBelowCursor(std::string& out, int rows);

void SetCursorVisible(std::string& out, bool visible);

}  // namespace zelt
