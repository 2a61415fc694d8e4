/*
 * Carries bytes to an open file or to a growing vector behind one interface. The file side turns
 * the file services' pending result into each call's return value, and the memory side counts
 * calls so that a chosen one can be refused.
 */
#include "archive/byte_sink.h"

#include <cstring>

namespace zelt {

bool FileSink::Write(const void* source, std::size_t n) {
  WriteBytes(file, source, n);
  return IoResult() == 0;
}

bool FileSink::Patch(std::int64_t position, const void* source, std::size_t n) {
  PatchBytes(file, position, source, n);
  return IoResult() == 0;
}

std::int64_t FileSink::Position() const { return FilePosition(file); }

bool FileSink::Flush() {
  FlushFile(file);
  return IoResult() == 0;
}

bool MemorySink::Write(const void* source, std::size_t n) {
  ++calls;
  if (failAtCall != 0 && calls >= failAtCall) return false;
  const auto* in = static_cast<const std::uint8_t*>(source);
  bytes.insert(bytes.end(), in, in + n);
  return true;
}

bool MemorySink::Patch(std::int64_t position, const void* source, std::size_t n) {
  ++calls;
  if (failAtCall != 0 && calls >= failAtCall) return false;
  // A patch replaces bytes already held: with 10 bytes, position 6 takes n = 4 but not 5.
  if (position < 0 || static_cast<std::size_t>(position) + n > bytes.size()) return false;
  std::memcpy(bytes.data() + position, source, n);
  return true;
}

}  // namespace zelt
