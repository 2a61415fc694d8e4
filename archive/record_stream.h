// The record-stream operations every reader and writer of archives uses. None reports an error
// itself: a failed or short transfer leaves the pending I/O error (fs/file.h) and the operation
// carries on.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "fs/file.h"

namespace zelt {

// Counted strings: one length byte, then that many bytes. The destination of a read keeps its
// old contents when nothing could be read.
void ReadCountedString(File& file, std::string& destination);
void WriteCountedString(File& file, std::string_view text);  // at most kMaxCountedString bytes
void SkipCountedString(File& file);

void WriteFieldValue(File& file, const void* value, std::uint8_t length);
void SkipBytes(File& file, std::int64_t n);

// Little-endian numbers.
std::uint16_t ReadU16(File& file);
std::uint32_t ReadU32(File& file);
void WriteU16(File& file, std::uint16_t value);
void WriteU32(File& file, std::uint32_t value);

void CopyBytes(File& source, File& destination, std::int64_t n, std::uint8_t* buffer,
               std::uint16_t bufferSize);
// Copies n bytes inside one file from `from` to `to` (to <= from), low end first, in chunks of
// the buffer's size.
void MoveRange(File& file, std::int64_t from, std::int64_t to, std::int64_t n,
               std::uint8_t* buffer, std::size_t bufferSize);

enum ArchiveCheck : std::uint16_t { kIsArchive = 0, kCannotOpen = 1, kNotArchive = 2 };

// Checks the trailer and the start magic; on success the file is positioned after the magic.
ArchiveCheck IsArchive(File& file);
// The same, and reports the archive start offset (the file's size when there is no archive).
ArchiveCheck LocateArchive(File& file, std::int32_t& start);
void WriteTrailer(File& file, std::int32_t start);
// Binds the unchanged name, opens it with the access asked for and locates the archive.
ArchiveCheck OpenArchive(File& file, std::string_view name, Access access, std::int32_t& start);

}  // namespace zelt
