// Writes the LZ stream: 16-bit little-endian flag words whose bits run from bit 15 down,
// interleaved with data bytes. A flag word is reserved at the current end of the output only
// when a bit must go into it and the previous word is full, so a word may open between a match's
// flag bit and its distance byte, or between the distance byte and the length code.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zelt::lz {

class FlagWriter {
 public:
  explicit FlagWriter(std::uint8_t* out) : out_(out), length_(2) {}

  void PutBit(unsigned bit) {
    if (used_ == 16) OpenWord();
    word_ |= bit << (15 - used_);
    ++used_;
  }

  // The low `count` bits of `value`, most significant first (count <= 31).
  void PutBits(std::uint32_t value, int count) {
    while (count > 0) {
      if (used_ == 16) OpenWord();
      const int room = 16 - used_;
      const int take = count < room ? count : room;
      const std::uint32_t part = (value >> (count - take)) & ((1u << take) - 1u);
      word_ |= part << (room - take);
      used_ += take;
      count -= take;
    }
  }

  void PutByte(std::uint8_t byte) { out_[length_++] = byte; }

  std::size_t Length() const { return length_; }

  // Stores the last word; its unused low bits stay 0.
  std::size_t Finish() {
    StoreWord();
    return length_;
  }

 private:
  void StoreWord() {
    out_[at_] = static_cast<std::uint8_t>(word_);
    out_[at_ + 1] = static_cast<std::uint8_t>(word_ >> 8);
  }
  void OpenWord() {
    StoreWord();
    at_ = length_;
    length_ += 2;
    word_ = 0;
    used_ = 0;
  }

  std::uint8_t* out_;
  std::size_t length_;
  std::size_t at_ = 0;
  std::uint32_t word_ = 0;
  int used_ = 0;
};

}  // namespace zelt::lz
