// Where the entry reader takes an archive's bytes from: an open file, or bytes in memory (the
// fuzzers and the tests read untrusted archives that way).
#pragma once
#include <cstddef>
#include <cstdint>

#include "fs/file.h"

namespace zelt {

struct ByteSource {
  virtual ~ByteSource() = default;
  // Reads up to n bytes at the position and moves past them; returns how many arrived (fewer
  // only at the end or when the host could not read).
  virtual std::size_t Read(void* destination, std::size_t n) = 0;
  virtual void Seek(std::int64_t position) = 0;
  virtual std::int64_t Position() const = 0;
  virtual std::int64_t Size() = 0;
};

// Reads through the file services; a failed or short read leaves no pending error behind.
struct FileSource final : ByteSource {
  explicit FileSource(File& file) : file(file) {}
  std::size_t Read(void* destination, std::size_t n) override;
  void Seek(std::int64_t position) override;
  std::int64_t Position() const override;
  std::int64_t Size() override;
  File& file;
};

struct MemorySource final : ByteSource {
  MemorySource(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
  std::size_t Read(void* destination, std::size_t n) override;
  void Seek(std::int64_t position) override { this->position = position; }
  std::int64_t Position() const override { return position; }
  std::int64_t Size() override { return static_cast<std::int64_t>(size); }
  const std::uint8_t* data;
  std::size_t size;
  std::int64_t position = 0;
};

}  // namespace zelt
