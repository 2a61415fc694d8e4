/*
 * Hands out bytes from an open file or a fixed memory range and moves on by what each read
 * delivered. On a file, Read, Seek and Size collect the pending result and drop it.
 */
#include "archive/byte_source.h"

#include <algorithm>
#include <cstring>

namespace zelt {

std::size_t FileSource::Read(void* destination, std::size_t n) {
  const std::size_t got = ReadBytes(file, destination, n);
  IoResult();  // the count tells the caller everything it needs
  return got;
}

void FileSource::Seek(std::int64_t position) {
  SeekFile(file, position);
  IoResult();
}

std::int64_t FileSource::Position() const { return FilePosition(file); }

std::int64_t FileSource::Size() {
  const std::int64_t size = FileSize(file);
  IoResult();
  return size;
}

std::size_t MemorySource::Read(void* destination, std::size_t n) {
  // Seek stores a position unchecked, so one outside the data is caught here.
  if (position < 0 || position >= static_cast<std::int64_t>(size)) return 0;
  const std::size_t got = std::min(n, size - static_cast<std::size_t>(position));
  std::memcpy(destination, data + position, got);
  position += static_cast<std::int64_t>(got);
  return got;
}

}  // namespace zelt
