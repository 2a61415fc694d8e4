// The screen control sequences carried out on a console buffer that does not take them itself,
// checked on a buffer kept in memory.
#include "console/legacy_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen_codes.h"

namespace zelt {
namespace {

struct MemoryScreen final : ScreenBuffer {
  MemoryScreen(int columns, int rows)
      : size{columns, rows}, cells(rows, std::u16string(columns, u' ')) {}
  ScreenPoint WindowSize() override { return size; }
  ScreenPoint Cursor() override { return cursor; }
  void SetCursor(ScreenPoint at) override { cursor = at; }
  void Put(ScreenPoint at, std::u16string_view text) override {
    ASSERT_LE(at.column + static_cast<int>(text.size()), size.column) << "text past the row";
    cells[at.row].replace(at.column, text.size(), text);
  }
  void Blank(ScreenPoint from, int count) override {
    cells[from.row].replace(from.column, count, std::u16string(count, u' '));
  }
  void ScrollUp(int top, int bottom) override {
    for (int row = top; row < bottom; ++row) cells[row] = cells[row + 1];
    cells[bottom] = std::u16string(size.column, u' ');
  }
  void SetCursorVisible(bool on) override { visible = on; }
  std::string Row(int row) const {
    std::string text(cells[row].begin(), cells[row].end());
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  ScreenPoint size;
  ScreenPoint cursor;
  std::vector<std::u16string> cells;
  bool visible = true;
};

std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

TEST(LegacyConsole, TextScrollsAboveTheStatusRowsAndTheReleaseLeavesThemBlank) {
  MemoryScreen screen(20, 6);
  LegacyConsole console(screen);
  console.Write(u"first\n");
  // Opening: room below the cursor, the two bottom rows cleared, the region above them.
  std::string open;
  MakeRoomBelowCursor(open, 2);
  SaveCursor(open);
  ClearRows(open, 4, 5);
  SetScrollRegion(open, 0, 3);
  RestoreCursor(open);
  SetCursorVisible(open, false);
  console.Write(Wide(open));
  EXPECT_FALSE(screen.visible);
  for (int i = 0; i < 6; ++i) {
    console.Write(Wide("line " + std::to_string(i) + "\n"));
    // The progress line, drawn on the last row between a save and a restore of the cursor.
    std::string row;
    SaveCursor(row);
    SetCursor(row, 0, 5);
    // Cut to the width, as the status row is: the last column is written.
    row += ("   " + std::to_string(i) + " kB   ->  this is cut").substr(0, 20);
    RestoreCursor(row);
    console.Write(Wide(row));
  }
  EXPECT_EQ(screen.Row(0), "line 3");
  EXPECT_EQ(screen.Row(1), "line 4");
  EXPECT_EQ(screen.Row(2), "line 5");
  EXPECT_EQ(screen.Row(3), "");
  EXPECT_EQ(screen.Row(4), "");                      // the row between stays blank
  EXPECT_EQ(screen.Row(5), "   5 kB   ->  this i");  // the last column waited: nothing wrapped
  EXPECT_EQ(screen.cursor.row, 3);
  EXPECT_EQ(screen.cursor.column, 0);

  // A line longer than the row wraps inside the region.
  console.Write(u"0123456789abcdefghijKLMNO\n");
  EXPECT_EQ(screen.Row(1), "0123456789abcdefghij");
  EXPECT_EQ(screen.Row(2), "KLMNO");
  EXPECT_EQ(screen.Row(3), "");
  EXPECT_EQ(screen.Row(5), "   5 kB   ->  this i");

  std::string release;
  SaveCursor(release);
  ResetScrollRegion(release);
  ClearRows(release, 4, 5);
  RestoreCursor(release);
  SetCursorVisible(release, true);
  console.Write(Wide(release));
  EXPECT_EQ(screen.Row(5), "");
  EXPECT_TRUE(screen.visible);
  // Without a region the whole window scrolls again.
  console.Write(u"a\nb\nc\n");
  EXPECT_EQ(screen.Row(4), "c");
  EXPECT_EQ(screen.Row(5), "");
}

TEST(LegacyConsole, ASequenceCutBetweenTwoWritesIsCarriedOutWhole) {
  MemoryScreen screen(10, 4);
  LegacyConsole console(screen);
  console.Write(u"abc\x1b[");
  console.Write(u"3;5Hx\x1b");
  console.Write(u"[K");
  EXPECT_EQ(screen.Row(0), "abc");
  EXPECT_EQ(screen.Row(2), "    x");
  EXPECT_EQ(screen.cursor.row, 2);
  EXPECT_EQ(screen.cursor.column, 5);
}

}  // namespace
}  // namespace zelt
