// The visibility of the terminal's cursor.
#include "console/cursor.h"

#include <string>

#include "console/output_stream.h"
#include "console/screen_codes.h"
#include "fs/platform.h"

namespace zelt {
namespace {

void SendVisibility(bool visible) {
  // WriteControl makes no break check of its own, so a pending break is honoured here, before any
  // byte of the sequence is queued.
  CheckBreak();
  if (!OutputTakesScreenControl()) return;
  std::string out;
  SetCursorVisible(out, visible);
  WriteControl(out);
}

}  // namespace

void HideCursor() { SendVisibility(false); }

void ShowCursor() { SendVisibility(true); }

}  // namespace zelt
