// A table of 16-bit words that a match finder owns: in plain memory here; the real-mode build
// puts it in a segment of its own beyond the program's data.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

#if defined(ZELT_DOS)
#include "fs/far_memory.h"
#endif

namespace zelt::lz {

#if defined(ZELT_DOS)

// A segment of its own, reached through FS: the data segment has no room for the tables.
class WordTable {
 public:
  WordTable() = default;
  ~WordTable() { FreeFarBlock(segment_); }
  WordTable(const WordTable&) = delete;
  WordTable& operator=(const WordTable&) = delete;

  bool Allocate(std::size_t count) {
    if (segment_ == 0) segment_ = AllocateFarBlock(static_cast<std::uint32_t>(count * 2));
    return segment_ != 0;
  }
  std::uint16_t Get(std::size_t i) const {
    std::uint16_t value;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %w0" : "=r"(value) : "r"(segment_), "r"(i * 2));
    return value;
  }
  void Set(std::size_t i, std::uint16_t value) {
    asm volatile("movw %w0, %%fs\n\tmovw %w1, %%fs:(%2)" : : "r"(segment_), "r"(value), "r"(i * 2));
  }
  void Clear(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Set(i, 0);
  }

 private:
  std::uint16_t segment_ = 0;
};

#else

class WordTable {
 public:
  WordTable() = default;
  ~WordTable() { delete[] words_; }
  WordTable(const WordTable&) = delete;
  WordTable& operator=(const WordTable&) = delete;

  // Room for `count` words, their values unspecified; false when memory runs out.
  bool Allocate(std::size_t count) {
    if (words_ == nullptr) words_ = new (std::nothrow) std::uint16_t[count];
    return words_ != nullptr;
  }
  std::uint16_t Get(std::size_t i) const { return words_[i]; }
  void Set(std::size_t i, std::uint16_t value) { words_[i] = value; }
  void Clear(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) words_[i] = 0;
  }

 private:
  std::uint16_t* words_ = nullptr;
};

#endif

}  // namespace zelt::lz
