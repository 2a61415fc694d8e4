#include "packer/show_comment.h"

#include <string>
#include <string_view>

#include "codecs/limits.h"
#include "console/key_wait.h"
#include "console/output.h"
#include "fs/codepage.h"
#include "fs/long_names.h"
#include "fs/output_file.h"
#include "fs/path_parts.h"
#include "fs/platform.h"
#include "packer/damage_report.h"
#include "restore/entry_lines.h"
#include "select/command_settings.h"

namespace zelt {
namespace {

// The comment goes to its file whole or not at all: it is written under a temporary name and put
// in place when complete; a file that cannot be written completely is removed, and its line
// says so.
void SaveComment(std::string_view text) {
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

// Where the data segment holds one block buffer, the text is read into it (no payload is being
// restored between two entries): a text of its own would not fit beside it.
CommentResult ReadCommentText(EntryReader& reader, const Entry& entry, std::string& owned,
                              std::string_view& text) {
  std::vector<std::uint8_t>& buffer = settings.plainBuffer;
  if (kOneBlockBuffer && buffer.size() >= kMaxCodecBlock) {
    std::size_t length = 0;
    const CommentResult result = ReadComment(reader, entry, buffer.data(), length);
    text = {reinterpret_cast<const char*>(buffer.data()), length};
    return result;
  }
  const CommentResult result = ReadComment(reader, entry, owned);
  text = owned;
  return result;
}

}  // namespace

void ShowComment(EntryReader& reader, const Entry& entry) {
  std::string owned;
  std::string_view text;
  switch (ReadCommentText(reader, entry, owned, text)) {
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
    // In pieces: the way out makes a copy of what it is given.
    constexpr std::size_t kPiece = 512;
    const std::string_view shown = text.substr(0, text.find('\0'));
    for (std::size_t at = 0; at < shown.size(); at += kPiece) WriteText(shown.substr(at, kPiece));
    WriteLine();
    WaitForKeyOrTicks(kCommentWaitTicks);
  } else if (!settings.commentFile.empty()) {
    SaveComment(text);
  }
}

}  // namespace zelt
