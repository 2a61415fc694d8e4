// The progress lines and the final size lines.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "console/output.h"
#include "console/progress.h"
#include "console/size_text.h"
#include "console/status_row.h"
#include "fs/platform.h"

namespace zelt {
namespace {

// Sums of the counters are taken in 64 bits and brought back into the 32-bit range, so that odd
// counters give an odd figure rather than undefined arithmetic.
std::int32_t Clamp32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// What is left to do: a file that grew while it was packed makes the done count pass the total,
// and a wrapped negative figure would show as four million kB.
std::int32_t Remaining(std::int64_t whole, std::int64_t done) {
  return Clamp32(std::max<std::int64_t>(whole - done, 0));
}

}  // namespace

ProgressCounters progress;

void ShowSizesLine(std::int32_t first, std::string_view arrow, std::int32_t second,
                   bool onStatusRow, std::int32_t remaining) {
  if (!onStatusRow) {
    WriteLine(SizesText(first, arrow, second));
    return;
  }
  CheckBreak();
  if (statusScreen.wanted) DrawStatusRow(StatusLineText(first, arrow, second, remaining));
}

void ShowPackProgress(std::int32_t archivePosition) {
  const std::int32_t written = Clamp32(std::int64_t{archivePosition} - progress.dataStart);
  const std::int32_t estimate = ScaleEstimate(written, progress.totalBytes, progress.doneBytes);
  const std::int32_t projected = Clamp32(std::int64_t{estimate} + progress.dataStart + 8);
  ShowSizesLine(progress.totalBytes, "->", projected, true,
                Remaining(progress.totalBytes, progress.doneBytes));
}

void ShowUnpackProgress(std::int32_t archivePosition) {
  const std::int32_t consumed = Clamp32(std::int64_t{archivePosition} - progress.dataStart);
  const std::int32_t estimate = ScaleEstimate(progress.doneBytes, progress.dataSize, consumed);
  ShowSizesLine(estimate, "<-", progress.dataSize, true, Remaining(progress.dataSize, consumed));
}

void ShowRemaining(std::int32_t bytes) {
  CheckBreak();
  if (statusScreen.wanted) DrawStatusRow(RemainingText(bytes));
}

}  // namespace zelt
