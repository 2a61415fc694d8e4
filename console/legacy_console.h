// Carrying out the screen control sequences of console/screen_codes.h on a console that does
// not take them itself (a Windows console without virtual-terminal processing): the sequences
// become calls on the console's screen buffer, and the text is placed, wrapped and scrolled the
// way a terminal with a scroll region would do it, so that output never runs into the status row.
#pragma once
#include <string>
#include <string_view>

namespace zelt {

struct ScreenPoint {
  int column = 0;
  int row = 0;
};

// The calls a console buffer offers, in coordinates of its visible window (row 0 at the top).
struct ScreenBuffer {
  virtual ~ScreenBuffer() = default;
  virtual ScreenPoint WindowSize() = 0;  // columns and rows
  virtual ScreenPoint Cursor() = 0;
  virtual void SetCursor(ScreenPoint at) = 0;
  // Text that fits on the row from `at` on; the cursor does not move.
  virtual void Put(ScreenPoint at, std::u16string_view text) = 0;
  virtual void Blank(ScreenPoint from, int count) = 0;  // count cells from `from` on, on one row
  virtual void ScrollUp(int top, int bottom) = 0;       // rows top..bottom one up, bottom blanked
  virtual void SetCursorVisible(bool visible) = 0;
};

class LegacyConsole {
 public:
  explicit LegacyConsole(ScreenBuffer& screen) : screen_(screen) {}
  // Text with sequences; a sequence cut off at the end waits for the next call.
  void Write(std::u16string_view text);

 private:
  void Text(std::u16string_view run);
  void LineFeed();
  void Sequence(std::u16string_view body, char16_t final);
  void Refresh();  // the window's size and the cursor, read before each call's work

  ScreenBuffer& screen_;
  std::u16string carried_;
  ScreenPoint size_;
  ScreenPoint cursor_;
  ScreenPoint saved_;
  int regionTop_ = -1;  // -1: no scroll region
  int regionBottom_ = -1;
  bool pendingWrap_ = false;  // the last column was written: the next character goes on below
};

}  // namespace zelt
