// A table of 16-bit words that a match finder owns: in plain memory here; the real-mode build
// puts it in a segment of its own beyond the program's data.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

namespace zelt::lz {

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

}  // namespace zelt::lz
