// The progress counters, the progress lines drawn on the status area and the final size lines of
// the commands.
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

// The size line: on the status row with the "Jeszcze" figure, or as a final plain line.
void ShowSizesLine(std::int64_t first, std::string_view arrow, std::int64_t second,
                   bool onStatusRow, std::int64_t remaining);
// `archivePosition` is the current byte position in the archive being written or read.
void ShowPackProgress(std::int64_t archivePosition);
void ShowUnpackProgress(std::int64_t archivePosition);
void ShowRemaining(std::int64_t bytes);

}  // namespace zelt
