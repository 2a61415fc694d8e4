#include "archive/record_stream.h"

#include <algorithm>
#include <cstring>

#include "archive/layout.h"

namespace zelt {

void ReadCountedString(File& file, std::string& destination) {
  std::uint8_t length;
  if (ReadBytes(file, &length, 1) != 1) return;
  char text[kMaxCountedString];
  const std::size_t got = ReadBytes(file, text, length);
  // A short read leaves the characters not read as they were.
  if (destination.size() < length) destination.resize(length);
  std::copy(text, text + got, destination.begin());
  destination.resize(length);
}

void WriteCountedString(File& file, std::string_view text) {
  std::uint8_t record[kMaxCountedString + 1];
  const std::size_t length = std::min(text.size(), kMaxCountedString);
  record[0] = static_cast<std::uint8_t>(length);
  std::memcpy(record + 1, text.data(), length);
  WriteBytes(file, record, length + 1);
}

void SkipCountedString(File& file) {
  std::uint8_t length = 0;
  if (ReadBytes(file, &length, 1) != 1) return;
  SkipBytes(file, length);
}

void WriteFieldValue(File& file, const void* value, std::uint8_t length) {
  std::uint8_t record[kMaxCountedString + 1];
  record[0] = length;
  if (length > 0) std::memcpy(record + 1, value, length);
  WriteBytes(file, record, std::size_t{length} + 1);
}

void SkipBytes(File& file, std::int64_t n) { SeekFile(file, FilePosition(file) + n); }

std::uint16_t ReadU16(File& file) {
  std::uint8_t b[2] = {0, 0};
  ReadBytes(file, b, 2);
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t ReadU32(File& file) {
  std::uint8_t b[4] = {0, 0, 0, 0};
  ReadBytes(file, b, 4);
  return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
         (std::uint32_t{b[3]} << 24);
}

void WriteU16(File& file, std::uint16_t value) {
  const std::uint8_t b[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
  WriteBytes(file, b, 2);
}

void WriteU32(File& file, std::uint32_t value) {
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                             static_cast<std::uint8_t>(value >> 16),
                             static_cast<std::uint8_t>(value >> 24)};
  WriteBytes(file, b, 4);
}

void CopyBytes(File& source, File& destination, std::int64_t n, std::uint8_t* buffer,
               std::uint16_t bufferSize) {
  std::int64_t left = std::max<std::int64_t>(n, 0);
  while (left != 0) {
    const auto chunk = static_cast<std::size_t>(std::min<std::int64_t>(left, bufferSize));
    ReadBytes(source, buffer, chunk);
    WriteBytes(destination, buffer, chunk);
    left -= static_cast<std::int64_t>(chunk);
  }
}

void MoveRange(File& file, std::int64_t from, std::int64_t to, std::int64_t n,
               std::uint8_t* buffer, std::size_t bufferSize) {
  std::int64_t left = std::max<std::int64_t>(n, 0);
  while (left != 0) {
    const auto chunk = static_cast<std::size_t>(
        std::min<std::int64_t>(left, static_cast<std::int64_t>(bufferSize)));
    SeekFile(file, from);
    ReadBytes(file, buffer, chunk);
    from += static_cast<std::int64_t>(chunk);
    SeekFile(file, to);
    WriteBytes(file, buffer, chunk);
    to += static_cast<std::int64_t>(chunk);
    left -= static_cast<std::int64_t>(chunk);
  }
}

ArchiveCheck LocateArchive(File& file, std::int32_t& start) {
  const std::int64_t size = FileSize(file);
  // When the checks fail the whole file counts as a prefix without an archive.
  start = static_cast<std::int32_t>(std::min<std::int64_t>(size, INT32_MAX));
  if (size < 8 || size >= kMaxArchiveSize) return kNotArchive;
  char magic[4] = {};
  SeekFile(file, size - 8);
  if (ReadBytes(file, magic, 4) != 4 || std::string_view(magic, 4) != kMagic) return kNotArchive;
  const auto offset = static_cast<std::int32_t>(ReadU32(file));
  if (offset < 0 || offset > size) return kNotArchive;
  SeekFile(file, offset);
  char startMagic[4] = {};
  if (ReadBytes(file, startMagic, 4) != 4 || std::string_view(startMagic, 4) != kMagic) {
    IoResult();  // a check that fails leaves no error behind
    return kNotArchive;
  }
  start = offset;
  return kIsArchive;
}

ArchiveCheck IsArchive(File& file) {
  std::int32_t start;
  const ArchiveCheck result = LocateArchive(file, start);
  IoResult();
  return result;
}

void WriteTrailer(File& file, std::int32_t start) {
  std::uint8_t trailer[kTrailerSize] = {0};
  std::memcpy(trailer + 1, kMagic.data(), kMagic.size());
  for (int i = 0; i < 4; ++i) trailer[5 + i] = static_cast<std::uint8_t>(std::uint32_t(start) >> (8 * i));
  WriteBytes(file, trailer, kTrailerSize);
}

ArchiveCheck OpenArchive(File& file, std::string_view name, Access access, std::int32_t& start) {
  BindFile(file, name);
  OpenExisting(file, access);
  if (IoResult() != 0) return kCannotOpen;
  return LocateArchive(file, start);
}

}  // namespace zelt
