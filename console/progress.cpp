// The progress lines and the final size lines.
#include <algorithm>
#include <cstdint>

#include "console/output.h"
#include "console/progress.h"
#include "console/size_text.h"
#include "console/status_row.h"
#include "fs/platform.h"

namespace zelt {
namespace {

// What is left to do: a file that grew while it was packed makes the done count pass the total,
// and a negative figure would mean nothing.
std::int64_t Remaining(std::int64_t whole, std::int64_t done) {
  return std::max<std::int64_t>(whole - done, 0);
}

}  // namespace

ProgressCounters progress;

void ShowSizesLine(std::int64_t first, std::string_view arrow, std::int64_t second,
                   bool onStatusRow, std::int64_t remaining) {
  if (!onStatusRow) {
    WriteLine(SizesText(first, arrow, second));
    return;
  }
  CheckBreak();
  if (statusScreen.wanted) DrawStatusRow(StatusLineText(first, arrow, second, remaining));
}

void ShowPackProgress(std::int64_t archivePosition) {
  const std::int64_t written = archivePosition - progress.dataStart;
  const std::int64_t estimate = ScaleEstimate(written, progress.totalBytes, progress.doneBytes);
  ShowSizesLine(progress.totalBytes, "->", estimate + progress.dataStart + 8, true,
                Remaining(progress.totalBytes, progress.doneBytes));
}

void ShowUnpackProgress(std::int64_t archivePosition) {
  const std::int64_t consumed = archivePosition - progress.dataStart;
  const std::int64_t estimate = ScaleEstimate(progress.doneBytes, progress.dataSize, consumed);
  ShowSizesLine(estimate, "<-", progress.dataSize, true, Remaining(progress.dataSize, consumed));
}

void ShowRemaining(std::int64_t bytes) {
  CheckBreak();
  if (statusScreen.wanted) DrawStatusRow(RemainingText(bytes));
}

}  // namespace zelt
