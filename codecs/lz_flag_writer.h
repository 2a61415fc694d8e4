// Writes the LZ stream: 16-bit little-endian flag words whose bits run from bit 15 down,
// interleaved with data bytes. A flag word is reserved at the current end of the output only
// when a bit must go into it and the previous word is full, so a word may open between a match's
// flag bit and its distance byte, or between the distance byte and the length code.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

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

  // Bytes a step of PutLiterals reads past `bytes` and writes past the end of the output.
  static constexpr std::size_t kLiteralReach = 32;
  static constexpr std::size_t kLiteralOverwrite = 34;

  // `count` literals, none too. Their flag bits are 0, so only the words they open change the
  // flag words, and up to 16 literals past the room of the current word go out in one step
  // without a branch: 16 bytes behind the end of the output, and the 16 from the word's room on
  // once more behind the word that opens there; whatever lands past the new end is written over
  // later. Each step reads kLiteralReach bytes from where it starts and writes up to
  // kLiteralOverwrite past the end; the steps stop once the output reaches `limit`.
  void PutLiterals(const std::uint8_t* bytes, std::size_t count, std::size_t limit) {
    for (;;) {
      const std::size_t room = static_cast<std::size_t>(16 - used_);
      const std::size_t now = count < room + 16 ? count : room + 16;
      const bool opens = now > room;
      StoreWord();
      std::memcpy(out_ + length_, bytes, 16);
      std::memcpy(out_ + length_ + room + 2, bytes + room, 16);
      at_ = opens ? length_ + room : at_;
      word_ = opens ? 0 : word_;
      used_ = static_cast<int>(opens ? now - room : used_ + now);
      length_ += now + (opens ? 2 : 0);
      if (now == count || length_ >= limit) return;
      bytes += now;
      count -= now;
    }
  }

  // A match: `head` (flag bit and high distance bits, `headCount` of them), the distance byte,
  // then `tail` (the length code). Nearly always the bits fill at most the current word and one
  // more: then both words are made at once, without a branch. The word that opens goes before
  // the distance byte when the head bits overflow the current word, else after it.
  void PutMatch(std::uint32_t head, int headCount, std::uint8_t byte, std::uint32_t tail,
                int tailCount) {
    const int total = headCount + tailCount;
    if (used_ + total <= 32) [[likely]] {
      // The current word in bits 47 to 32, the next one in bits 31 to 16.
      const std::uint64_t bits =
          (std::uint64_t{word_} << 32) |
          (std::uint64_t{(head << tailCount) | tail} << (48 - used_ - total));
      const std::uint32_t current = static_cast<std::uint32_t>(bits >> 32) & 0xFFFFu;
      const std::uint32_t next = static_cast<std::uint32_t>(bits >> 16) & 0xFFFFu;
      const bool opens = used_ + total > 16;
      const bool headOpens = used_ + headCount > 16;
      word_ = current;
      StoreWord();
      out_[headOpens ? length_ + 2 : length_] = byte;
      at_ = opens ? (headOpens ? length_ : length_ + 1) : at_;
      word_ = opens ? next : current;
      used_ = opens ? used_ + total - 16 : used_ + total;
      length_ += opens ? 3 : 1;
      return;
    }
    PutBits(head, headCount);
    PutByte(byte);
    PutBits(tail, tailCount);
  }

  std::size_t Length() const { return length_; }
  // Where the open flag word stands: every byte before it is final.
  std::size_t OpenWordAt() const { return at_; }
  // Forgets the first k bytes, which the caller has taken (k <= OpenWordAt()): the output goes
  // on at the front of the buffer, where the bytes from k on have been moved.
  void DropFront(std::size_t k) {
    length_ -= k;
    at_ -= k;
  }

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
