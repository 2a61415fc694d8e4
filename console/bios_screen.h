// The screen through the video BIOS and its data area (DOS), as the status area and the cursor
// use it. Everything works on display page 0. Internal to console/.
#pragma once
#include <cstdint>

namespace zelt::bios {

// Rows less one (0040:0084): the video BIOS scrolls its teletype output at that row.
std::uint8_t RowsByte();
void SetRowsByte(std::uint8_t value);
// Columns (0040:004A).
std::uint8_t Columns();

// The cursor position, row in the high byte and column in the low one (int 10h, 03h).
std::uint16_t GetCursor();
void SetCursor(std::uint16_t position);  // int 10h, 02h
inline void SetCursor(std::uint8_t column, std::uint8_t row) {
  SetCursor(static_cast<std::uint16_t>(row << 8 | column));
}
// Blanks a rectangle with attribute `attribute` (int 10h, 06h with no line count).
void ClearRect(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
               std::uint8_t attribute);
// Scrolls a rectangle up by `lines`, filling with blanks of `attribute` (int 10h, 06h).
void ScrollRect(std::uint8_t top, std::uint8_t left, std::uint8_t bottom, std::uint8_t right,
                std::uint8_t lines, std::uint8_t attribute);
// Bit 5 of the cursor's start line hides it (int 10h, 03h then 01h).
void SetCursorHidden(bool hidden);

// Light grey on black, for every area that is cleared or scrolled in.
inline constexpr std::uint8_t kPlainAttribute = 7;

}  // namespace zelt::bios
