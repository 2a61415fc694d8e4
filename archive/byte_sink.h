// Where the entry writer and the restore routine put bytes: an open file, memory (tests and
// fuzzers, with a write that can be made to fail), or nowhere.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fs/file.h"

namespace zelt {

struct ByteSink {
  virtual ~ByteSink() = default;
  // Appends n bytes at the position; false when they could not be written.
  virtual bool Write(const void* source, std::size_t n) = 0;
  // Overwrites n bytes written earlier at `position`; the position stays at the end.
  virtual bool Patch(std::int64_t position, const void* source, std::size_t n) = 0;
  virtual std::int64_t Position() const = 0;
};

// Writes through the file services; each call answers for its own transfer and leaves no
// pending error behind. A patch does not flush the bytes buffered for writing.
struct FileSink final : ByteSink {
  explicit FileSink(File& file) : file(file) {}
  bool Write(const void* source, std::size_t n) override;
  bool Patch(std::int64_t position, const void* source, std::size_t n) override;
  std::int64_t Position() const override;
  // Sends what the file still buffers: false when the host refused it (a full disk).
  bool Flush();
  File& file;
};

struct MemorySink final : ByteSink {
  bool Write(const void* source, std::size_t n) override;
  bool Patch(std::int64_t position, const void* source, std::size_t n) override;
  std::int64_t Position() const override { return static_cast<std::int64_t>(bytes.size()); }
  std::vector<std::uint8_t> bytes;
  // When not 0: the call (Write or Patch) of this number, counted from 1, and every later one
  // fail, as a full disk would.
  int failAtCall = 0;
  int calls = 0;
};

// Takes everything and keeps only the count.
struct DiscardSink final : ByteSink {
  bool Write(const void*, std::size_t n) override {
    written += static_cast<std::int64_t>(n);
    return true;
  }
  bool Patch(std::int64_t, const void*, std::size_t) override { return true; }
  std::int64_t Position() const override { return written; }
  std::int64_t written = 0;
};

}  // namespace zelt
