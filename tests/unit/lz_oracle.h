// Reference LZ encoder for the tests and the benchmark: the plain backward scan over the whole
// window, one step of the method at a time, with no index and no early stop. The fast encoder in
// codecs/ must produce exactly these bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelt::oracle {

class FlagStream {
 public:
  FlagStream() { Reserve(); }

  void PutBit(unsigned bit) {
    if (used_ == 16) {
      Close();
      Reserve();
    }
    word_ = static_cast<std::uint16_t>(word_ | (bit << (15 - used_)));
    ++used_;
  }
  // `count` bits of `value`, most significant first.
  void PutBits(unsigned value, int count) {
    for (int i = count - 1; i >= 0; --i) PutBit((value >> i) & 1u);
  }
  void PutByte(std::uint8_t byte) { out_.push_back(byte); }
  std::vector<std::uint8_t> Finish() {
    Close();
    return out_;
  }

 private:
  void Reserve() {
    at_ = out_.size();
    out_.push_back(0);
    out_.push_back(0);
    word_ = 0;
    used_ = 0;
  }
  void Close() {
    out_[at_] = static_cast<std::uint8_t>(word_ & 0xFF);
    out_[at_ + 1] = static_cast<std::uint8_t>(word_ >> 8);
  }
  std::vector<std::uint8_t> out_;
  std::size_t at_ = 0;
  std::uint16_t word_ = 0;
  int used_ = 0;
};

// The whole packed stream, whatever its length.
inline std::vector<std::uint8_t> LzEncodePlain(std::uint8_t level, const std::uint8_t* block,
                                               std::size_t n) {
  // The window is 256 << level computed in 16 bits: level 8 (and above) gives 0.
  const std::size_t window = level >= 8 ? 0 : (std::size_t{256} << level);
  FlagStream stream;
  std::size_t p = 0;
  while (p < n) {
    const std::size_t left = n - p;
    std::size_t bestLength = 0;
    std::size_t bestDistance = 0;
    if (left >= 2) {
      const std::size_t reach = p < window ? p : window;
      for (std::size_t d = 1; d <= reach; ++d) {
        const std::size_t q = p - d;
        if (block[q] != block[p] || block[q + 1] != block[p + 1]) continue;
        std::size_t m = 2;
        while (m < left && block[q + m] == block[p + m]) ++m;
        if (m == left) {
          bestLength = m;
          bestDistance = d;
          break;
        }
        if (m >= bestLength) {
          bestLength = m;
          bestDistance = d;
        }
      }
    }
    if (bestLength == 0) {
      stream.PutBit(0);
      stream.PutByte(block[p]);
      ++p;
      continue;
    }
    const unsigned d1 = static_cast<unsigned>(bestDistance - 1);
    stream.PutBit(1);
    stream.PutBits(d1 >> 8, level);
    stream.PutByte(static_cast<std::uint8_t>(d1 & 0xFF));
    const unsigned v = static_cast<unsigned>(bestLength - 1);
    int k = 0;
    while ((v >> k) != 0) ++k;
    stream.PutBits(0, k - 1);
    stream.PutBits(v, k);
    p += bestLength;
  }
  return stream.Finish();
}

}  // namespace zelt::oracle
