// Writing one queued file, or the comment, as an entry of the new archive.
#pragma once
#include <cstdint>

#include "fs/file.h"

namespace zelt {

enum class PackMode { kNormal, kUpdate };

// Packs the current node of the pending-file queue into newArchive and removes the node.
// Returns 0 when an entry was written, 1 when not (in update mode: keep the old entry; the old
// archive is then positioned after the old entry's type tag).
int PackCurrentFile(PackMode mode);

// Writes the "Comment" entry from settings.commentFile when it can be read and is not empty.
void PackComment();

enum class CopyMode { kPacking, kUnpacking };
// Copies count bytes in chunks of the work buffer, adding each to doneBytes and redrawing the
// progress line. Returns how many bytes the source delivered; bytes it did not deliver are
// written as zeros.
std::int64_t CopyWithProgress(File& source, File& destination, std::int64_t count,
                              CopyMode mode);

}  // namespace zelt
