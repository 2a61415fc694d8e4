// Drawing the status row, at most about twenty times a second, and following a resize.
#include "console/status_row.h"

#include <cstdint>
#include <string>

#include "console/clock.h"
#include "console/output_stream.h"
#include "console/screen_codes.h"
#include "console/terminal.h"
#include "fs/codepage.h"

namespace zelt {
namespace {

constexpr std::uint64_t kRedrawIntervalMs = 50;

std::string rowText;  // the line the status row should show
bool held = false;    // rowText is newer than what the screen shows
bool drawnBefore = false;
std::uint64_t lastDrawnMs = 0;

bool RedrawDue() {
  return !drawnBefore || MonotonicMilliseconds() - lastDrawnMs >= kRedrawIntervalMs;
}

void AddRow(std::string& out, const StatusScreen& screen) {
  SaveCursor(out);
  SetCursor(out, 0, screen.rows - 1);
  // Cut to the width: a line that wrapped would scroll the whole screen from its last row.
  const std::string shown = rowText.substr(0, static_cast<std::size_t>(screen.columns));
  out += Cp852ToUtf8(shown);
  if (shown.size() < static_cast<std::size_t>(screen.columns)) ClearToEndOfRow(out);
  RestoreCursor(out);
}

void SendRow(const std::string& out) {
  SendScreenControl(out);
  held = false;
  drawnBefore = true;
  lastDrawnMs = MonotonicMilliseconds();
}

void DrawRowNow() {
  std::string out;
  AddRow(out, statusScreen);
  SendRow(out);
}

}  // namespace

StatusArea statusArea;
StatusScreen statusScreen;

StatusScreen AddEstablishArea(std::string& out, bool afterResize) {
  const TerminalSize size = QueryTerminalSize();
  // A region left from before (a resize, or a program that died with one set) would make the
  // line feeds below scroll the wrong rows.
  SaveCursor(out);
  ResetScrollRegion(out);
  RestoreCursor(out);
  StatusScreen next{.wanted = true};
  if (size.rows < kMinStatusRows) return next;
  MakeRoomBelowCursor(out, 2);
  if (afterResize) ClearBelowCursor(out);
  SaveCursor(out);
  if (!afterResize) ClearRows(out, size.rows - 2, size.rows - 1);
  SetScrollRegion(out, 0, size.rows - 3);
  RestoreCursor(out);
  next.active = true;
  next.rows = size.rows;
  next.columns = size.columns;
  return next;
}

void AddReleaseArea(std::string& out) {
  int rows = QueryTerminalSize().rows;
  if (rows == 0) rows = statusScreen.rows;
  SaveCursor(out);
  ResetScrollRegion(out);
  if (rows >= kMinStatusRows) ClearRows(out, rows - 2, rows - 1);
  RestoreCursor(out);
}

void SendScreenControl(const std::string& out) {
  statusArea.savedCursor = kCursorSavedInTerminal;
  WriteControl(out);
  statusArea.savedCursor = -1;
}

void DrawStatusRow(const std::string& text) {
  if (!statusScreen.wanted) return;
  if (text != rowText) {  // an unchanged line needs no drawing
    rowText = text;
    held = true;
  }
  if (FollowTerminalResize()) return;
  if (held && statusScreen.active && RedrawDue()) DrawRowNow();
}

void DrawHeldStatusRow() {
  if (!statusScreen.wanted || FollowTerminalResize()) return;
  if (held && statusScreen.active) DrawRowNow();
}

void AddHeldStatusRow(std::string& out) {
  if (held && statusScreen.active) AddRow(out, statusScreen);
  held = false;
}

void ForgetStatusRow() {
  rowText.clear();
  held = false;
  drawnBefore = false;
}

bool FollowTerminalResize() {
  if (!statusScreen.wanted || !TakeTerminalResize()) return false;
  std::string out;
  const StatusScreen next = AddEstablishArea(out, true);
  if (next.active && !rowText.empty()) {
    AddRow(out, next);
    SendRow(out);
  } else {
    SendScreenControl(out);
  }
  statusScreen = next;
  return true;
}

void BeforeScrollingText() {
  if (!statusScreen.wanted || FollowTerminalResize()) return;
  if (held && statusScreen.active && RedrawDue()) DrawRowNow();
}

}  // namespace zelt
