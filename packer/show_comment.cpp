#include "packer/show_comment.h"

#include <string>

#include "console/key_wait.h"
#include "console/output.h"
#include "fs/codepage.h"
#include "fs/long_names.h"
#include "fs/output_file.h"
#include "fs/path_parts.h"
#include "packer/damage_report.h"
#include "restore/entry_lines.h"
#include "select/command_settings.h"

namespace zelt {
namespace {

// The comment goes to its file whole or not at all: it is written under a temporary name and put
// in place when complete; a file that cannot be written completely is removed, and its line
// says so.
void SaveComment(const std::string& text) {
  File out;
  OutputPlace place;
  const std::string name = NamePart(settings.commentFile);
  bool saved = OpenOutputPlace(DirPart(settings.commentFile), place);
  pendingOutput = &out;  // a break while it is written leaves nothing behind
  if (saved) saved = StartOutputFile(out, place, name, {}) == OutputStart::kStarted;
  if (saved) {
    const std::string utf8 = Cp852ToUtf8(text);
    WriteBytes(out, utf8.data(), utf8.size());
    saved = CommitOutputFile(out, place, name);
  }
  pendingOutput = nullptr;
  CloseOutputPlace(place);
  IoResult();
  if (!saved) {
    WriteEntryLine(settings.commentFile, " <- Błąd utworzenia pliku!");
    ++settings.fileErrors;
  }
}

}  // namespace

void ShowComment(EntryReader& reader, const Entry& entry) {
  std::string text;
  switch (ReadComment(reader, entry, text)) {
    case CommentResult::kNoText:
      return;
    case CommentResult::kDamaged:
      ReportDamagedEntry(entry.name);
      return;
    case CommentResult::kText:
      break;
  }
  if (settings.commentFile == kNoCommentFile) {
    WriteLine();
    WriteLine(text.substr(0, text.find('\0')));
    WaitForKeyOrTicks(kCommentWaitTicks);
  } else if (!settings.commentFile.empty()) {
    SaveComment(text);
  }
}

}  // namespace zelt
