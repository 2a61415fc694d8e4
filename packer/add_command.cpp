// Command a: creates an archive or updates one, always through a new copy that replaces the old
// archive only when it is complete.
#include "packer/add_command.h"

#include <memory>
#include <string>

#include "archive/byte_source.h"
#include "archive/entry_reader.h"
#include "archive/layout.h"
#include "archive/record_stream.h"
#include "console/output.h"
#include "console/progress.h"
#include "console/status_area.h"
#include "fs/codepage.h"
#include "fs/long_names.h"
#include "fs/platform.h"
#include "fs/threads.h"
#include "packer/archive_files.h"
#include "packer/archive_name.h"
#include "packer/block_coder.h"
#include "packer/open_archive.h"
#include "packer/pack_file.h"
#include "select/command_settings.h"
#include "select/file_queue.h"
#include "select/selection_list.h"
#include "select/walker.h"

namespace zelt {
namespace {

// What the command has learnt of the old archive and the comment file, for the steps after.
struct AddRun {
  FileQueue queue;               // what the walk found, packed in its order
  File oldArchive;               // read while the new archive is written
  std::int64_t labelOffset = 0;  // where the old archive's label stands
  bool newComment = false;  // a comment file was given and can be read: it replaces the old one
};

// The comment file named with -z cannot be opened or read (a mistyped name, no permission): its
// line says so and the old comment stays in place, so a slip of the keyboard never costs the
// archive its comment.
void CommentFileFailed(AddRun& run) {
  WriteName(settings.commentFile);
  WriteLine(Msg(" <- Błąd otwarcia pliku!"));
  ++settings.fileErrors;
  run.newComment = false;
}

// The old archive's entries in their order: files found again are repacked at their place when
// they changed, the comment stays unless a new one was given, entries of other types vanish. An
// entry whose type cannot be read is of no known other type: it stays as it is.
// The walk was checked whole before anything was written.
void CopyOldEntries(AddRun& run, PackPipeline& pipe) {
  FileSource source(run.oldArchive);
  EntryReader reader;
  std::string label;
  SeekFile(run.oldArchive, run.labelOffset);
  BeginEntries(reader, source, label);
  Entry entry;
  while (NextEntry(reader, entry)) {
    if (entry.type == kTypeArchive) {
      if (!FindInQueue(run.queue, QueueKey(entry.name))) {
        KeepOldEntry(pipe, reader, entry);
      } else {
        UpdateOldEntry(pipe, reader, entry, ReadFileEntryFields(reader, entry));
      }
    } else if (entry.typeDamaged || (entry.type == kTypeComment && !run.newComment)) {
      KeepOldEntry(pipe, reader, entry);
    }
  }
  WritePendingEntries(pipe);
}

// Whether the update would write the old archive again byte for byte: no stub or comment is
// given, every old entry would be copied (files found again are not newer, nothing is dropped,
// the entries end right at the trailer) and no file is left to append. The queue keeps its
// nodes.
bool UpdateChangesNothing(AddRun& run) {
  if (!settings.stubFile.empty() || run.newComment) return false;
  FileSource source(run.oldArchive);
  EntryReader reader;
  std::string label;
  SeekFile(run.oldArchive, run.labelOffset);
  if (!BeginEntries(reader, source, label)) return false;
  std::size_t found = 0;  // queued names met, each counted once
  Entry entry;
  std::int64_t entriesEnd = reader.next;  // where the walk stands after the last entry
  while (NextEntry(reader, entry)) {
    entriesEnd = reader.next;
    if (entry.type == kTypeComment || entry.typeDamaged) continue;
    if (entry.type != kTypeArchive) return false;
    const std::string key = QueueKey(entry.name);
    if (!FindInQueue(run.queue, key) || MarkCurrentMet(run.queue)) continue;
    ++found;
    if (settings.processAll) return false;
    const QueueNode& node = *CurrentNode(run.queue);
    if (node.name.back() == '\\') continue;
    if (!OldEntryIsCurrent(ReadFileEntryFields(reader, entry), node)) return false;
  }
  return !reader.walkDamaged && entriesEnd == reader.trailerPosition &&
         found == QueueLength(run.queue);
}

void WalkSelection(AddRun& run) {
  DirectoryWalk walk{run.queue, {}};
  std::size_t position = 0;
  std::string token;
  while (position < settings.selection.size()) {
    NextToken(settings.selection, position, token);
    WalkToken(walk, token);
  }
  // What is left queued once the exclusions are made is what the progress counts down.
  progress.totalBytes = QueuedBytes(run.queue);
}

}  // namespace

void AddCommand() {
  // Real mode: the one block buffer is taken first, before names and entries scatter small
  // blocks over the data segment, where 32 KiB in one piece may no longer be found later. Until
  // the block coder takes it, it holds the comment's text.
  std::unique_ptr<std::uint8_t[]> block;
  if (kOneBlockBuffer) block = std::make_unique_for_overwrite<std::uint8_t[]>(kJobBlockBytes);
  AddRun run;
  NewArchive copy;  // its file is made only once the command knows that the archive changes
  ResolveArchiveName(false);
  // Locked until the program ends; a new archive's name is claimed by an empty file.
  const bool existed =
      OpenArchiveForWriting(run.oldArchive, Access::kRead, false, true) == ArchiveClaim::kExisting;
  bool create = !existed;
  OpenStatusArea();

  std::string label;
  std::int32_t start = 0;
  if (existed) {
    const ArchiveCheck check = LocateArchive(run.oldArchive, start);
    if (check == kCannotOpen) CannotOpenArchive();
    // A file that holds no archive becomes the stub of the new one, whole.
    if (check != kIsArchive) {
      create = true;
    } else {
      // An archive whose walk is damaged is not rewritten: what stands behind the damage would
      // be lost.
      run.labelOffset = FilePosition(run.oldArchive);
      FileSource source(run.oldArchive);
      if (!EntryWalkIsWhole(source)) ArchiveIsDamaged();
      EntryReader reader;
      BeginEntries(reader, source, label);
    }
    IoResult();
  }

  WriteText(Msg(create ? "Tworzę" : "Uaktualniam"));
  WriteText(Msg(" paczkę "));
  WriteName(settings.archiveName);
  WriteLine();
  WriteLine();

  run.newComment = settings.commentFile != kNoCommentFile;
  if (run.newComment && !settings.commentFile.empty() && !FileOpens(settings.commentFile))
    CommentFileFailed(run);
  if (settings.selection.empty() &&
      (create || (settings.commentFile == kNoCommentFile && settings.stubFile.empty())))
    settings.selection.assign(1, ' ');
  if (create) {
    SetUpNewArchive(copy, run.oldArchive, label, start);
    WalkSelection(run);
  } else {
    // The copy is made only once the walk has shown that the archive changes: an update that
    // changes nothing leaves the archive as it is, its inode and time included.
    WalkSelection(run);
    if (UpdateChangesNothing(run)) {
      const std::int64_t size = FileSize(run.oldArchive);
      CloseFile(run.oldArchive);
      IoResult();
      CloseStatusArea();
      WriteLine();
      ShowSizesLine(progress.totalBytes, "->", size, false, 0);
      return;
    }
    SetUpNewArchive(copy, run.oldArchive, label, start);
  }
  if (run.newComment && !settings.commentFile.empty() && !PackComment(copy, block.get()))
    CommentFileFailed(run);
  BlockCoder coder;
  StartBlockCoder(coder, ThreadsToUse(), std::move(block));
  PackPipeline pipe{coder, copy, run.queue, {}};
  if (!create) CopyOldEntries(run, pipe);
  CloseFile(run.oldArchive);  // the writers' lock stays until the program ends
  IoResult();
  PackQueuedFiles(pipe);

  WriteNewTrailer(copy, start);
  // On the disk and in place before its sizes are shown: a disk that refuses the last bytes ends
  // the command with its one message.
  const std::int64_t size = copy.Position();
  FinishNewArchive(copy, start != 0, existed);
  CloseStatusArea();
  WriteLine();
  ShowSizesLine(progress.totalBytes, "->", size, false, 0);
}

}  // namespace zelt
