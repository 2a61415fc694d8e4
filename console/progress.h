// The status area at the bottom of a terminal, the progress lines drawn on it and the final size
// lines of the commands.
#pragma once
#include <cstdint>
#include <string_view>

namespace zelt {

// Byte counts in 64 bits: the files of one run may add up to far more than 2^31 bytes.
struct ProgressCounters {
  std::int64_t totalBytes = 0;  // plain bytes to pack
  std::int64_t doneBytes = 0;   // plain bytes handled so far
  std::int64_t dataStart = 0;   // where the entries of the archive begin
  std::int64_t dataSize = 0;    // bytes of the entries of the archive read, with their end mark
};
extern ProgressCounters progress;

struct StatusArea {
  std::uint8_t reservedLines = 0;     // 2 while the bottom rows are reserved
  std::int32_t savedCursor = -1;      // set while a progress write has the cursor on the status row
};
extern StatusArea statusArea;

void OpenStatusArea();
void CloseStatusArea();

// kB as shown everywhere: (bytes + 1023) >> 10, rounded up; a negative figure shows as 0.
std::uint64_t KiloBytes(std::int64_t bytes);
// floor(a * b / c) with a 128-bit product; 0 when a is 0; a when c is 0; held at the 64-bit
// range when the result would not fit.
std::int64_t ScaleEstimate(std::int64_t a, std::int64_t b, std::int64_t c);

// The size line: on the status row with the "Jeszcze" figure, or as a final plain line.
void ShowSizesLine(std::int64_t first, std::string_view arrow, std::int64_t second,
                   bool onStatusRow, std::int64_t remaining);
// `archivePosition` is the current byte position in the archive being written or read.
void ShowPackProgress(std::int64_t archivePosition);
void ShowUnpackProgress(std::int64_t archivePosition);
void ShowRemaining(std::int64_t bytes);

// The exit cleanup's part: releases a reserved area, puts the cursor back, prints "Przerwane"
// when a command was cut short, and shows the cursor.
void ReleaseScreenAtExit();

}  // namespace zelt
