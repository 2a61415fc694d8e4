// Writing one queued file, or the comment, as an entry of the new archive.
#pragma once
#include <cstdint>

#include "fs/file.h"
#include "select/file_queue.h"

namespace zelt {

enum class PackMode { kNormal, kUpdate };

// Packs the current node of the pending-file queue into newArchive and removes the node.
// Returns 0 when an entry was written, 1 when not (in update mode: keep the old entry; the old
// archive is then positioned after the old entry's type tag).
int PackCurrentFile(PackMode mode);

// Packs every node of the queue, in queue order, emptying it; the blocks of many files are
// coded at the same time on the threads the host allows.
void PackQueuedFiles();

// Update check: the old entry's "MsTime" against the file on disk, the old archive positioned
// after the entry's type tag. True when the old entry is not older and stays.
bool OldEntryIsCurrent(const QueueNode& node);

// Writes the "Comment" entry from settings.commentFile when it can be read and is not empty.
void PackComment();

enum class CopyMode { kPacking, kUnpacking };
// Copies count bytes in chunks of the work buffer, adding each to doneBytes and redrawing the
// progress line.
void CopyWithProgress(File& source, File& destination, std::int64_t count, CopyMode mode);

}  // namespace zelt
