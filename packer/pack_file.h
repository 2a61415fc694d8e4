// Writing one queued file, or the comment, as an entry of the new archive.
#pragma once
#include <cstdint>

#include "archive/entry_reader.h"
#include "archive/entry_writer.h"
#include "fs/file.h"

namespace zelt {

enum class PackMode { kNormal, kUpdate };

// Packs the current node of the pending-file queue into the new archive and removes the node.
// Returns 0 when an entry was written, 1 when not (in update mode: keep the old entry, whose
// fields are `oldFields`).
int PackCurrentFile(PackMode mode, const FileEntryFields* oldFields = nullptr);

// Packs every node of the queue, in queue order, emptying it; the blocks of many files are
// coded at the same time on the threads the host allows.
void PackQueuedFiles();

// Writes the "Comment" entry from settings.commentFile when it can be read and is not empty.
void PackComment();

// Copies count bytes of the file into the entry's payload in chunks of the work buffer, adding
// each to doneBytes and redrawing the progress line. Returns how many bytes the source
// delivered; bytes it did not deliver are written as zeros.
std::int64_t CopyWithProgress(File& source, EntryWriter& writer, std::int64_t count);

}  // namespace zelt
