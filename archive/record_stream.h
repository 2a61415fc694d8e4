// The operations on archive files as a whole: finding the archive through its trailer, and
// moving a range inside one file. None reports an error itself: a failed or short transfer
// leaves the pending I/O error (fs/file.h) and the operation carries on.
#pragma once
#include <cstdint>
#include <string_view>

#include "archive/byte_source.h"
#include "fs/file.h"

namespace zelt {

// Copies n bytes inside one file from `from` to `to` (to <= from), low end first, in chunks of
// the buffer's size; the file is left positioned after the last chunk written.
void MoveRange(File& file, std::int64_t from, std::int64_t to, std::int64_t n, std::uint8_t* buffer,
               std::size_t bufferSize);

enum ArchiveCheck : std::uint16_t { kIsArchive = 0, kCannotOpen = 1, kNotArchive = 2 };

// Checks the trailer and the start magic, and reports the archive start offset (the source's
// size when there is no archive); on success the source is positioned after the start magic.
// kCannotOpen: bytes that the file holds could not be read.
ArchiveCheck LocateArchive(ByteSource& source, std::int32_t& start);
// The same on a file; a check that fails leaves no pending error behind.
ArchiveCheck LocateArchive(File& file, std::int32_t& start);
ArchiveCheck IsArchive(File& file);
// Binds the unchanged name, opens it with the access asked for and locates the archive.
ArchiveCheck OpenArchive(File& file, std::string_view name, Access access, std::int32_t& start);

}  // namespace zelt
