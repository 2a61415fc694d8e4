/*
 * Finds an archive from the end of its file, and shifts data inside a file. The last 8 bytes give
 * the magic and the start offset, and the magic must stand again at that offset. The File
 * overloads all come down to the ByteSource check.
 */
#include "archive/record_stream.h"

#include <algorithm>
#include <climits>

#include "archive/layout.h"

namespace zelt {

void MoveRange(File& file, std::int64_t from, std::int64_t to, std::int64_t n, std::uint8_t* buffer,
               std::size_t bufferSize) {
  // A negative n moves nothing. bufferSize must not be 0, or left would never shrink.
  std::int64_t left = std::max<std::int64_t>(n, 0);
  while (left != 0) {
    const auto chunk = static_cast<std::size_t>(
        std::min<std::int64_t>(left, static_cast<std::int64_t>(bufferSize)));
    // Reading and writing share one file position, so each chunk seeks twice. Moving 10 bytes from
    // 6 to 4 with a 4-byte buffer first overwrites 4 to 7, whose bytes 6 and 7 are already read.
    SeekFile(file, from);
    ReadBytes(file, buffer, chunk);
    from += static_cast<std::int64_t>(chunk);
    SeekFile(file, to);
    WriteBytes(file, buffer, chunk);
    to += static_cast<std::int64_t>(chunk);
    left -= static_cast<std::int64_t>(chunk);
  }
}

ArchiveCheck LocateArchive(ByteSource& source, std::int32_t& start) {
  const std::int64_t size = source.Size();
  // When the checks fail the whole file counts as a prefix without an archive.
  start = static_cast<std::int32_t>(std::min<std::int64_t>(size, INT32_MAX));
  if (size < 8 || size >= kMaxArchiveSize) return kNotArchive;
  std::uint8_t tail[8] = {};
  source.Seek(size - 8);
  // Bytes inside the file that do not arrive are a failing read, not a file too short.
  if (source.Read(tail, 8) != 8) return kCannotOpen;
  if (std::string_view(reinterpret_cast<char*>(tail), 4) != kMagic) return kNotArchive;
  const auto offset =
      static_cast<std::int32_t>(std::uint32_t{tail[4]} | (std::uint32_t{tail[5]} << 8) |
                                (std::uint32_t{tail[6]} << 16) | (std::uint32_t{tail[7]} << 24));
  if (offset < 0 || offset > size) return kNotArchive;
  source.Seek(offset);
  char startMagic[4] = {};
  const std::size_t got = source.Read(startMagic, 4);
  // In a file of 100 bytes, a short read at offset 90 is a read failure; at 98 the magic cannot
  // fit, so there is no archive.
  if (got != 4 && offset + std::int64_t{4} <= size) return kCannotOpen;
  if (got != 4 || std::string_view(startMagic, 4) != kMagic) return kNotArchive;
  start = offset;
  return kIsArchive;
}

ArchiveCheck LocateArchive(File& file, std::int32_t& start) {
  FileSource source(file);
  return LocateArchive(source, start);
}

ArchiveCheck IsArchive(File& file) {
  std::int32_t start;
  return LocateArchive(file, start);
}

ArchiveCheck OpenArchive(File& file, std::string_view name, Access access, std::int32_t& start) {
  BindFile(file, name);
  OpenExisting(file, access);
  // Returning here leaves start unset.
  if (IoResult() != 0) return kCannotOpen;
  return LocateArchive(file, start);
}

}  // namespace zelt
