#include "sfx/show_comment.h"

#include <string>

#include "archive/restore_entry.h"
#include "console/key_wait.h"
#include "console/output.h"

namespace zelt::sfx {

bool ShowComment(EntryReader& reader, const Entry& entry) {
  std::string text;
  switch (ReadComment(reader, entry, text)) {
    case CommentResult::kNoText:
      return true;
    case CommentResult::kDamaged:
      ReportEntry(entry.name, " <- Uszkodzone dane!");
      return false;
    case CommentResult::kText:
      break;
  }
  WriteLine();
  WriteLine(text.substr(0, text.find('\0')));
  WaitForKeyOrTicks(kCommentWaitTicks);
  return true;
}

}  // namespace zelt::sfx
