// The status area on a real (pseudo-)terminal, looked at through a terminal emulator.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/pty/pty_screen.h"

namespace zelt::test {
namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;
const std::string kGap(20, ' ');
// The driver's last progress state: 1000000 to pack, 960000 done, 480000 written.
const std::string kStatusLine = "    977 kB   ->    489 kB" + kGap + "Jeszcze      40 kB";

std::string Numbered(const std::string& stem, int n) {
  char digits[8];
  std::snprintf(digits, sizeof digits, " %02d", n);
  return stem + digits;
}

bool IsCursor(const PtyScreen& term, int row, int column) {
  const VTermPos pos = term.Cursor();
  return pos.row == row && pos.col == column;
}

bool Cooked(const termios& mode) {
  return (mode.c_lflag & ICANON) != 0 && (mode.c_lflag & ECHO) != 0;
}

// After the program, line feeds at the bottom must scroll the whole screen: the marker lands on
// the last row only when no scroll region is left behind.
void ExpectWholeScreenScrolls(PtyScreen& term) {
  term.Feed(std::string(2 * kRows, '\n'));
  term.Feed("\rmarker");
  EXPECT_EQ(term.Row(term.Rows() - 1), "marker") << term.Dump();
}

TEST(StatusAreaOnTerminal, ProgressStaysOnItsRowWhileTextScrollsAbove) {
  PtyScreen term(kRows, kColumns);
  term.Start("scroll");
  ASSERT_TRUE(term.WaitUntil([&] {
    return term.Row(21) == "ready" && term.Row(24) == kStatusLine;
  })) << term.Dump();

  for (int row = 0; row <= 20; ++row) EXPECT_EQ(term.Row(row), Numbered("line", 40 + row));
  EXPECT_EQ(term.Row(22), "");
  EXPECT_EQ(term.Row(23), "");
  EXPECT_TRUE(IsCursor(term, 22, 0)) << term.Dump();
  EXPECT_FALSE(term.CursorVisible());

  // Nothing was lost: the opening scrolled the cursor's line up instead of covering it, and
  // everything went off the top in order.
  std::vector<std::string> gone;
  for (int i = 1; i <= 24; ++i) gone.push_back(Numbered("pre", i));
  gone.push_back("pre 25 open");
  for (int i = 1; i <= 39; ++i) gone.push_back(Numbered("line", i));
  EXPECT_EQ(term.Scrollback(), gone);

  term.Type("x");
  ASSERT_EQ(term.WaitExit(), 0) << term.Dump();
  // Closed: the final lines use the two bottom rows again and scroll the whole screen.
  EXPECT_EQ(term.Row(0), "line 41") << term.Dump();
  EXPECT_EQ(term.Row(20), "ready");
  EXPECT_EQ(term.Row(21), "");
  EXPECT_EQ(term.Row(22), "    977 kB   ->    469 kB");
  EXPECT_EQ(term.Row(23), "after");
  EXPECT_EQ(term.Row(24), "end");
  EXPECT_TRUE(IsCursor(term, 24, 3)) << term.Dump();
  EXPECT_TRUE(term.CursorVisible());
  EXPECT_TRUE(Cooked(term.InputMode()));
  ExpectWholeScreenScrolls(term);
}

TEST(StatusAreaOnTerminal, InterruptReleasesTheScreenAndSaysSo) {
  PtyScreen term(kRows, kColumns);
  term.Start("interrupt");
  const std::string status = "    977 kB   ->    489 kB" + kGap + "Jeszcze     961 kB";
  ASSERT_TRUE(term.WaitUntil([&] {
    return term.Row(2) == "Pakuję plik" && term.Row(24) == status;
  })) << term.Dump();

  term.Type("\x03");  // Ctrl-C on the terminal
  ASSERT_EQ(term.WaitExit(), 255) << term.Dump();
  EXPECT_EQ(term.Row(0), "first");
  EXPECT_EQ(term.Row(1), "second");
  EXPECT_EQ(term.Row(2), "Pakuję plik");
  EXPECT_EQ(term.Row(3), "Przerwane");
  for (int row = 4; row < kRows; ++row) EXPECT_EQ(term.Row(row), "") << term.Dump();
  EXPECT_TRUE(IsCursor(term, 4, 0)) << term.Dump();
  EXPECT_TRUE(term.CursorVisible());
  EXPECT_TRUE(Cooked(term.InputMode()));
  ExpectWholeScreenScrolls(term);
}

TEST(StatusAreaOnTerminal, ResizeMovesTheAreaToTheNewBottom) {
  PtyScreen term(kRows, kColumns);
  term.Start("resize");
  ASSERT_TRUE(term.WaitUntil([&] {
    return term.Row(21) == "ready" && term.Row(24) == kStatusLine;
  })) << term.Dump();

  // Smaller in both directions while the program is busy elsewhere: the text it prints next
  // already scrolls above the new bottom rows, and the status line is cut to the width.
  term.Resize(20, 60);
  term.Type("x");
  ASSERT_TRUE(term.WaitForRow(16, "ready2")) << term.Dump();
  for (int row = 0; row <= 15; ++row) EXPECT_EQ(term.Row(row), Numbered("more", 15 + row));
  EXPECT_EQ(term.Row(17), "");
  EXPECT_EQ(term.Row(18), "");
  EXPECT_EQ(term.Row(19), kStatusLine.substr(0, 60));
  EXPECT_TRUE(IsCursor(term, 17, 0)) << term.Dump();

  term.Type("x");
  const std::string status = "    977 kB   ->    489 kB" + kGap + "Jeszcze      10 kB";
  ASSERT_TRUE(term.WaitUntil([&] {
    return term.Row(16) == "ready3" && term.Row(19) == status.substr(0, 60);
  })) << term.Dump();
  EXPECT_EQ(term.Row(15), "ready2");

  // Larger while the program waits for a key: the area moves down at once, and the old status
  // line does not stay behind in the scrolling rows.
  term.Resize(24, 70);
  ASSERT_TRUE(term.WaitForRow(23, status)) << term.Dump();
  EXPECT_EQ(term.Row(16), "ready3");
  for (int row = 17; row <= 22; ++row) EXPECT_EQ(term.Row(row), "") << term.Dump();
  EXPECT_TRUE(IsCursor(term, 17, 0)) << term.Dump();

  term.Type("x");
  ASSERT_EQ(term.WaitExit(), 0) << term.Dump();
  EXPECT_EQ(term.Row(16), "ready3") << term.Dump();
  EXPECT_EQ(term.Row(17), "");
  EXPECT_EQ(term.Row(18), "    977 kB   ->    469 kB");
  EXPECT_EQ(term.Row(19), "after");
  EXPECT_EQ(term.Row(20), "end");
  EXPECT_EQ(term.Row(23), "");
  ExpectWholeScreenScrolls(term);
}

TEST(StatusAreaOnTerminal, RedrawsAreRateLimitedButTheLastStateIsDrawn) {
  PtyScreen term(kRows, kColumns);
  term.Start("burst");
  ASSERT_EQ(term.WaitExit(), 0) << term.Dump();
  const std::string& raw = term.Raw();
  const std::size_t report = raw.rfind("calls ");
  ASSERT_NE(report, std::string::npos) << term.Dump();
  long calls = 0, ms = 0;
  ASSERT_EQ(std::sscanf(raw.c_str() + report, "calls %ld ms %ld", &calls, &ms), 2);

  std::size_t draws = 0;
  for (std::size_t at = raw.find("Jeszcze"); at != std::string::npos;
       at = raw.find("Jeszcze", at + 1))
    ++draws;
  // One drawing at once, then at most one per 50 ms, and the final state at the close.
  EXPECT_GE(draws, 2u);
  EXPECT_LE(draws, static_cast<std::size_t>(ms / 50 + 2)) << calls << " calls in " << ms << " ms";
  const std::string last = "    977 kB   ->    489 kB" + kGap + "Jeszcze       0 kB";
  const std::size_t lastAt = raw.rfind(last);
  ASSERT_NE(lastAt, std::string::npos);
  EXPECT_EQ(raw.find("Jeszcze", lastAt + last.size()), std::string::npos)
      << "a later state was drawn";
  EXPECT_EQ(term.Row(24), "");
}

TEST(KeysOnTerminal, EachKeyIsReadWholeAndNotEchoed) {
  PtyScreen term(kRows, kColumns);
  term.Start("keys");
  ASSERT_TRUE(term.WaitForRow(0, "waiting")) << term.Dump();
  term.Type("\x1b[A");  // cursor up: three bytes, one key
  ASSERT_TRUE(term.WaitForRow(1, "one key")) << term.Dump();
  term.Type("ż");  // two bytes of UTF-8
  ASSERT_TRUE(term.WaitForRow(2, "one key")) << term.Dump();
  ASSERT_EQ(term.WaitExit(), 0) << term.Dump();
  EXPECT_EQ(term.Row(3), "") << term.Dump();
  EXPECT_TRUE(Cooked(term.InputMode()));
}

}  // namespace
}  // namespace zelt::test
