// Writing one queued file, or the comment, as an entry of the new archive.
#pragma once
#include <cstdint>

#include "archive/entry_reader.h"
#include "archive/entry_writer.h"
#include "fs/file.h"
#include "select/file_queue.h"

namespace zelt {

// Update, in the order of the old archive's entries. Each call adds an entry to those on their
// way into the new archive; the entries are written in the order of the calls, while later files
// are already being read and coded. `reader` and the old archive stay as they are until
// WritePendingEntries returns.
//
// Whether the old entry of a file is up to date: its "MsTime" is not older than the file's.
bool OldEntryIsCurrent(const FileEntryFields& fields, const QueueNode& node);
// The old entry stays as it is.
void KeepOldEntry(EntryReader& reader, const Entry& entry);
// The current node of the pending-file queue, found as the old entry `entry` with `fields`: the
// old entry stays when it is not older than the file (or the node is a directory), unless /a;
// otherwise the file is packed anew in its place, or, when it cannot be packed, its line says
// why and the old entry stays. Removes the node.
void UpdateOldEntry(EntryReader& reader, const Entry& entry, const FileEntryFields& fields);
// Writes every entry still on its way.
void WritePendingEntries();

// Packs every node of the queue, in queue order, emptying it; the blocks of many files are
// coded at the same time on the threads the host allows.
void PackQueuedFiles();

// Writes the "Comment" entry from settings.commentFile when it is not empty. False, with nothing
// written, when the file cannot be opened or read.
bool PackComment();

}  // namespace zelt
