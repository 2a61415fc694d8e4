/*
 * Carries out text mixed with escape sequences as calls on a ScreenBuffer. Write cuts its input
 * into plain runs, line ends and sequences, and hands them to Text, LineFeed and Sequence. These
 * move only the cursor held in memory; the screen's own cursor is set once, at the end of Write.
 * Refresh rereads the window size and cursor before that, so changes made between calls are taken
 * up.
 */
#include "console/legacy_console.h"

#include <algorithm>
#include <vector>

namespace zelt {
namespace {

constexpr char16_t kEsc = 0x1B;

// An omitted number counts as 0 and the result has at least one value, so p[0] exists even for an
// empty body: "5;20" gives 5 and 20, "" gives 0.
std::vector<int> Parameters(std::u16string_view body) {
  std::vector<int> values(1, 0);
  for (char16_t c : body) {
    if (c == u';') {
      values.push_back(0);
    } else if (c >= u'0' && c <= u'9') {
      // The cap keeps a long string of digits from overflowing int.
      values.back() = std::min(values.back() * 10 + (c - u'0'), 10000);
    }
  }
  return values;
}

}  // namespace

void LegacyConsole::Refresh() {
  size_ = screen_.WindowSize();
  const ScreenPoint now = screen_.Cursor();
  // A pending wrap belongs to the place where the last call left the cursor; once the cursor has
  // been moved elsewhere, it no longer applies.
  if (now.column != cursor_.column || now.row != cursor_.row) pendingWrap_ = false;
  cursor_ = now;
  if (regionBottom_ >= size_.row) regionTop_ = regionBottom_ = -1;  // the window got smaller
}

void LegacyConsole::Write(std::u16string_view input) {
  std::u16string text = carried_;
  text += input;
  carried_.clear();
  Refresh();
  std::size_t i = 0;
  std::size_t runStart = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    if (c != kEsc && c != u'\n' && c != u'\r') {
      ++i;
      continue;
    }
    // The run before a control character is placed first, while the cursor still stands where that
    // text belongs.
    Text(std::u16string_view(text).substr(runStart, i - runStart));
    if (c == u'\n') {
      LineFeed();
      cursor_.column = 0;
      ++i;
    } else if (c == u'\r') {
      cursor_.column = 0;
      pendingWrap_ = false;
      ++i;
    } else {
      if (i + 1 >= text.size()) {
        carried_ = text.substr(i);
        break;
      }
      const char16_t kind = text[i + 1];
      if (kind == u'[') {
        std::size_t end = i + 2;
        while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) ++end;
        if (end >= text.size()) {
          carried_ = text.substr(i);
          break;
        }
        Sequence(std::u16string_view(text).substr(i + 2, end - i - 2), text[end]);
        i = end + 1;
      } else {
        if (kind == u'7') saved_ = cursor_;
        if (kind == u'8') cursor_ = saved_, pendingWrap_ = false;
        if (kind == u'D') LineFeed();  // index: one row down, the column kept
        i += 2;
      }
    }
    runStart = i;
  }
  // When a sequence was carried over, the run before it is already on the screen and runStart
  // still points at it; writing from there would show it twice.
  if (carried_.empty()) Text(std::u16string_view(text).substr(runStart));
  cursor_.column = std::clamp(cursor_.column, 0, std::max(size_.column - 1, 0));
  cursor_.row = std::clamp(cursor_.row, 0, std::max(size_.row - 1, 0));
  screen_.SetCursor(cursor_);
}

void LegacyConsole::Text(std::u16string_view run) {
  while (!run.empty() && size_.column > 0) {
    if (pendingWrap_) {
      LineFeed();
      cursor_.column = 0;
    }
    const std::size_t room = static_cast<std::size_t>(size_.column - cursor_.column);
    const std::size_t take = std::min(run.size(), room);
    // With 80 columns and the cursor at column 78, a run of 5 puts 2 characters here and sets the
    // pending wrap; the next round feeds a line and puts the other 3 from column 0.
    screen_.Put(cursor_, run.substr(0, take));
    run.remove_prefix(take);
    cursor_.column += static_cast<int>(take);
    if (cursor_.column >=
        size_.column) {  // as a terminal does: the cursor waits in the last column
      cursor_.column = size_.column - 1;
      pendingWrap_ = true;
    }
  }
}

// Down one row; at the bottom of the scroll region (or of the window) its rows move up instead.
void LegacyConsole::LineFeed() {
  pendingWrap_ = false;
  if (regionTop_ >= 0 && cursor_.row == regionBottom_) {
    screen_.ScrollUp(regionTop_, regionBottom_);
  } else if (cursor_.row >= size_.row - 1) {
    if (regionTop_ < 0) screen_.ScrollUp(0, size_.row - 1);  // below a region it stays put
  } else {
    ++cursor_.row;
  }
}

void LegacyConsole::Sequence(std::u16string_view body, char16_t final) {
  pendingWrap_ = false;
  if (body == u"?25" && (final == u'l' || final == u'h')) {
    screen_.SetCursorVisible(final == u'h');
    return;
  }
  const std::vector<int> p = Parameters(body);
  switch (final) {
    case u'H':
      // Parameters count from 1, with 0 or none taken as 1: "5;20" becomes row 4, column 19.
      cursor_.row = std::max(p[0], 1) - 1;
      cursor_.column = std::max(p.size() > 1 ? p[1] : 1, 1) - 1;
      break;
    case u'A':
      cursor_.row = std::max(cursor_.row - std::max(p[0], 1), 0);
      break;
    case u'K':
      if (p[0] == 2) {
        screen_.Blank({0, cursor_.row}, size_.column);
      } else {
        screen_.Blank(cursor_, size_.column - cursor_.column);
      }
      break;
    case u'J':
      screen_.Blank(cursor_, size_.column - cursor_.column);
      for (int row = cursor_.row + 1; row < size_.row; ++row) screen_.Blank({0, row}, size_.column);
      break;
    case u'r':
      if (body.empty() || p[0] == 0) {
        regionTop_ = regionBottom_ = -1;
      } else {
        regionTop_ = p[0] - 1;
        // On 25 rows "1;24" gives rows 0 to 23, so the last row stays out of the scrolling. A
        // region of fewer than two rows is dropped.
        regionBottom_ = std::min((p.size() > 1 ? p[1] : size_.row), size_.row) - 1;
        if (regionBottom_ <= regionTop_) regionTop_ = regionBottom_ = -1;
      }
      cursor_ = {0, 0};  // terminals move the cursor home
      break;
    default:
      break;  // nothing else is ever sent
  }
}

}  // namespace zelt
