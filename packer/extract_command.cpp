// Commands e and x: restore the selected entries of an archive, without or with their stored
// paths, below a destination. Command t: decode them as x would, into nothing.
#include "packer/extract_command.h"

#include <string>

#include "archive/byte_source.h"
#include "archive/entry_reader.h"
#include "archive/layout.h"
#include "console/output.h"
#include "console/progress.h"
#include "console/status_area.h"
#include "fs/codepage.h"
#include "fs/long_names.h"
#include "fs/platform.h"
#include "fs/text_format.h"
#include "fs/threads.h"
#include "packer/archive_name.h"
#include "packer/block_coder.h"
#include "packer/damage_report.h"
#include "packer/open_archive.h"
#include "packer/payload_ahead.h"
#include "packer/show_comment.h"
#include "restore/entry_lines.h"
#include "restore/host_disk.h"
#include "restore/restore_entry.h"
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

// Each block restored, and each entry left out, counts on the progress line.
void CountRestored(std::int64_t bytes, std::int64_t archivePosition) {
  progress.doneBytes += bytes;
  ShowUnpackProgress(archivePosition);
}

bool Wanted(const Entry& entry) { return EntrySelected(UpperCopy(entry.name)); }

}  // namespace

void ExtractCommand(char mode) {
  const bool testOnly = mode == 'T';
  ResolveArchiveName(true);
  File archive;
  OpenArchiveForReading(archive);
  OpenStatusArea();
  WriteText(Msg(testOnly ? "Sprawdzam paczkę " : "Rozpakowuję paczkę "));
  WriteName(settings.archiveName);
  const std::string destination = testOnly ? std::string() : ChooseDestination(mode);
  WriteLine();

  FileSource source(archive);
  EntryReader reader;
  std::string label;
  BeginEntries(reader, source, label);
  if (!label.empty()) WriteLine(label);
  progress.dataStart = FilePosition(archive);
  progress.dataSize = FileSize(archive) - progress.dataStart - 8;
  WriteLine();
  if (testOnly) {
    // Nothing is written: no masks select every entry, and the comment is read for damage only
    // (an empty comment name shows and saves nothing).
    if (settings.selection.empty()) settings.selection.assign(1, ' ');
    settings.commentFile.clear();
  } else if (settings.selection.empty() && settings.commentFile == kNoCommentFile) {
    settings.selection.assign(1, ' ');
  }

  RestoreOptions options;
  options.destination = destination;
  options.keepPaths = mode != 'E';
  options.processAll = settings.processAll;
  options.plain = settings.plainBuffer.data();
  options.packed = settings.packedBuffer.data();
  options.progress = CountRestored;
  BlockCoder coder;
  PayloadsAhead ahead(coder);
  if (kOneBlockBuffer) {
    // No room for the ring or a packed buffer: each block is decoded straight from the archive.
    options.readPayload = StreamPayloadReader;
  } else {
    StartBlockCoder(coder, ThreadsToUse());
    options.readPayload = ReadPayloadAhead;
    options.payloadContext = &ahead;
  }
  HostDisk disk;
  options.disk = &kHostDisk;
  options.diskContext = &disk;
  options.reporter = &kEntryLines;
  if (!kOneBlockBuffer) StartPayloadsAhead(ahead, archive, reader, Wanted);
  DiscardSink discard;
  if (testOnly) options.testSink = &discard;
  Entry entry;
  while (NextEntry(reader, entry)) {
    if (entry.typeDamaged) {
      ReportDamagedEntry(entry.name);
    } else if (entry.type == kTypeArchive) {
      if (!Wanted(entry)) {
        ShowUnpackProgress(entry.bodyEnd);
      } else if (IsFailure(RestoreEntry(reader, entry, options))) {
        ++settings.fileErrors;
      }
    } else if (entry.type == kTypeComment) {
      ShowComment(reader, entry);
    }
  }
  StopPayloadsAhead(ahead);
  if (reader.walkDamaged) ReportDamagedWalk();

  CloseStatusArea();
  WriteLine();
  ShowSizesLine(progress.doneBytes, "<-", progress.dataSize, false, 0);
  if (testOnly && settings.fileErrors == 0) WriteLine(Msg("Paczka jest w porządku"));
  CloseFile(archive);
  IoResult();
}

}  // namespace zelt
