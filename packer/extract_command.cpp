// Commands e and x: restore the selected entries of an archive, without or with their stored
// paths, below a destination.
#include "packer/extract_command.h"

#include <string>

#include "archive/entry_walk.h"
#include "archive/layout.h"
#include "archive/record_stream.h"
#include "console/output.h"
#include "console/progress.h"
#include "console/status_area.h"
#include "fs/codepage.h"
#include "fs/long_names.h"
#include "fs/text_format.h"
#include "packer/archive_name.h"
#include "packer/open_archive.h"
#include "packer/show_comment.h"
#include "packer/unpack_entry.h"
#include "select/command_settings.h"
#include "select/entry_select.h"
#include "select/selection_list.h"

namespace zelt {
namespace {

// A first word ending with ':' or '\' is the destination; it is taken off the selection.
std::string ChooseDestination(char mode) {
  if (settings.selection.empty()) return {};
  std::size_t position = 0;
  std::string word;
  NextToken(settings.selection, position, word);
  if (word.empty() || (word.back() != ':' && word.back() != '\\')) return {};
  settings.selection.erase(0, position);
  if (word == ".\\") return {};
  if (word.back() == ':') {
    WriteText(Msg(" na dysk "));
  } else {
    if (mode == 'E') MakeDirectories(word);
    WriteText(Msg(" do katalogu "));
  }
  WriteName(word);
  return word;
}

}  // namespace

void ExtractCommand(char mode) {
  ResolveArchiveName(true);
  File archive;
  OpenArchiveForReading(archive);
  OpenStatusArea();
  WriteText(Msg("Rozpakowuję paczkę "));
  WriteName(settings.archiveName);
  const std::string destination = ChooseDestination(mode);
  WriteLine();

  std::string label;
  ReadCountedString(archive, label);
  if (!label.empty()) WriteLine(label);
  progress.dataStart = FilePosition(archive);
  progress.dataSize = FileSize(archive) - progress.dataStart - 8;
  WriteLine();
  if (settings.selection.empty() && settings.commentFile == kNoCommentFile)
    settings.selection.assign(1, ' ');

  EntryWalk walk = BeginEntryWalk(archive);
  EntryHeader entry;
  while (NextEntry(walk, entry)) {
    const std::string type = ReadEntryType(archive);
    if (type == kTypeArchive) {
      if (EntrySelected(UpperCopy(entry.name))) {
        UnpackEntry(archive, destination, entry.name, mode, entry.next);
      } else {
        ShowUnpackProgress(entry.next);
      }
    } else if (type == kTypeComment) {
      ShowComment(archive);
    }
    SkipToNextEntry(walk, entry);
  }

  CloseStatusArea();
  WriteLine();
  ShowSizesLine(progress.doneBytes, "<-", progress.dataSize, false, 0);
  CloseFile(archive);
  IoResult();
}

}  // namespace zelt
