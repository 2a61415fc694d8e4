// The progress counters, the progress lines drawn on the status area and the final size lines of
// the commands.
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

// The size line: on the status row with the "Jeszcze" figure, or as a final plain line.
void ShowSizesLine(std::int32_t first, std::string_view arrow, std::int32_t second,
                   bool onStatusRow, std::int32_t remaining);
// `archivePosition` is the current byte position in the archive being written or read.
void ShowPackProgress(std::int32_t archivePosition);
void ShowUnpackProgress(std::int32_t archivePosition);
void ShowRemaining(std::int32_t bytes);

}  // namespace zelt
