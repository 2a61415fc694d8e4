/*
 * Appends escape sequences to the caller's string and sends nothing itself, so the order of calls
 * on one string is the order in which the terminal carries them out.
 */
#include "console/screen_codes.h"

#include <string_view>

namespace zelt {
namespace {

constexpr char kEsc = '\x1b';

void Csi(std::string& out, std::string_view body) {
  out += kEsc;
  out += '[';
  out += body;
}

}  // namespace

void SaveCursor(std::string& out) {
  // Split in two, or the hex escape would take in the 7.
  out +=
      "\x1b"
      "7";
}

void RestoreCursor(std::string& out) {
  out +=
      "\x1b"
      "8";
}

void SetCursor(std::string& out, int column, int row) {
  // The terminal counts from 1, row first: column 0, row 24 gives ESC [25;1H.
  Csi(out, std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H");
}

void MoveCursorUp(std::string& out, int rows) {
  // A count of 0 would still move one row, as terminals take it for 1.
  if (rows > 0) Csi(out, std::to_string(rows) + "A");
}

void ClearRows(std::string& out, int top, int bottom) {
  for (int row = top; row <= bottom; ++row) {
    SetCursor(out, 0, row);
    Csi(out, "2K");
  }
}

void ClearBelowCursor(std::string& out) { Csi(out, "J"); }

void ClearToEndOfRow(std::string& out) { Csi(out, "K"); }

void SetScrollRegion(std::string& out, int top, int bottom) {
  Csi(out, std::to_string(top + 1) + ";" + std::to_string(bottom + 1) + "r");
}

void ResetScrollRegion(std::string& out) { Csi(out, "r"); }

void MakeRoomBelowCursor(std::string& out, int rows) {
  // Index (ESC D) is a line feed that keeps the column and is not changed by the tty driver.
  for (int i = 0; i < rows; ++i)
    out +=
        "\x1b"
        "D";
  MoveCursorUp(out, rows);
}

void SetCursorVisible(std::string& out, bool visible) { Csi(out, visible ? "?25h" : "?25l"); }

}  // namespace zelt
