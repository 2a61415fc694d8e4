/*
 * Puts the archive's comment on the console and pauses on it; only damage makes the result false,
 * which the extraction turns into a failing exit code.
 */
#include "sfx/show_comment.h"

#include <string_view>

#include "console/key_wait.h"
#include "console/output.h"
#include "restore/entry_lines.h"

namespace zelt::sfx {

namespace {
// 182 ticks of 1/18.2 s: about ten seconds.
constexpr std::uint32_t kCommentWaitTicks = 182;
}  // namespace

bool ShowComment(EntryReader& reader, const Entry& entry, std::uint8_t* buffer) {
  std::size_t length = 0;
  switch (ReadComment(reader, entry, buffer, length)) {
    case CommentResult::kNoText:
      return true;
    case CommentResult::kDamaged:
      WriteEntryLine(entry.name, " <- Uszkodzone dane!");
      return false;
    case CommentResult::kText:
      break;
  }
  WriteLine();
  const std::string_view text(reinterpret_cast<const char*>(buffer), length);
  // The text ends at its first zero byte; without one, find gives npos and substr keeps all
  // `length` bytes.
  WriteLine(text.substr(0, text.find('\0')));
  WaitForKeyOrTicks(kCommentWaitTicks);
  return true;
}

}  // namespace zelt::sfx
