#include "packer/show_comment.h"

#include <string>

#include "archive/restore_entry.h"
#include "console/key_wait.h"
#include "console/output.h"
#include "fs/codepage.h"
#include "fs/long_names.h"
#include "select/command_settings.h"

namespace zelt {

void ShowComment(EntryReader& reader, const Entry& entry) {
  std::string text;
  switch (ReadComment(reader, entry, text)) {
    case CommentResult::kNoText:
      return;
    case CommentResult::kDamaged:
      ReportEntry(entry.name, " <- Uszkodzone dane!");
      ++settings.fileErrors;
      return;
    case CommentResult::kText:
      break;
  }
  if (settings.commentFile == kNoCommentFile) {
    WriteLine();
    WriteLine(text.substr(0, text.find('\0')));
    WaitForKeyOrTicks(182);
  } else if (!settings.commentFile.empty()) {
    File out;
    AssignCreated(out, settings.commentFile);
    CreateFile(out);
    if (IoResult() != 0) return;
    const std::string utf8 = Cp852ToUtf8(text);
    WriteBytes(out, utf8.data(), utf8.size());
    CloseFile(out);
    IoResult();
  }
}

}  // namespace zelt
