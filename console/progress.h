// The status area at the bottom of a terminal, the progress lines drawn on it and the final size
// lines of the commands.
#pragma once
#include <cstdint>
#include <string_view>

namespace zelt {

struct ProgressCounters {
  std::int32_t totalBytes = 0;  // plain bytes to pack; the list command's sum of listed sizes
  std::int32_t doneBytes = 0;   // plain bytes handled so far
  std::int32_t dataStart = 0;   // where the entries of the archive begin
  std::int32_t dataSize = 0;    // bytes of the entries of the archive read, with their end mark
};
extern ProgressCounters progress;

struct StatusArea {
  std::uint8_t reservedLines = 0;     // 2 while the bottom rows are reserved
  std::int32_t savedCursor = -1;      // set while a progress write has the cursor on the status row
};
extern StatusArea statusArea;

void OpenStatusArea();
void CloseStatusArea();

// kB as shown everywhere: (bytes + 1023) >> 10 on the unsigned 32-bit pattern.
std::uint32_t KiloBytes(std::int32_t bytes);
// floor(a * b / c) with a 64-bit product; 0 when a is 0; bounded when c is 0 or the result
// would not fit.
std::int32_t ScaleEstimate(std::int32_t a, std::int32_t b, std::int32_t c);

// The size line: on the status row with the "Jeszcze" figure, or as a final plain line.
void ShowSizesLine(std::int32_t first, std::string_view arrow, std::int32_t second,
                   bool onStatusRow, std::int32_t remaining);
// `archivePosition` is the current byte position in the archive being written or read.
void ShowPackProgress(std::int32_t archivePosition);
void ShowUnpackProgress(std::int32_t archivePosition);
void ShowRemaining(std::int32_t bytes);

// The exit cleanup's part: releases a reserved area, puts the cursor back, prints "Przerwane"
// when a command was cut short, and shows the cursor.
void ReleaseScreenAtExit();

}  // namespace zelt
