// LZ block decoder. The flag word sits left-aligned in a 32-bit register so that a run of literal
// bits is found with one count of leading zeros and its bytes copied in one go.
#include <bit>
#include <cstring>

#include "codecs/lz.h"

namespace zelt {
namespace {

class FlagReader {
 public:
  FlagReader(const std::uint8_t* in, const std::uint8_t* end) : in_(in), end_(end) {}

  // Loads the next flag word when none of its bits is left; false when the stream has run out.
  bool Refill() {
    if (left_ != 0) return true;
    if (end_ - in_ < 2) return false;
    word_ = static_cast<std::uint32_t>(in_[0] | (in_[1] << 8)) << 16;
    in_ += 2;
    left_ = 16;
    return true;
  }

  // `count` bits (0 to 16), most significant first.
  bool Bits(int count, std::uint32_t& value) {
    value = 0;
    while (count > 0) {
      if (!Refill()) return false;
      const int take = count < left_ ? count : left_;
      value = (value << take) | (word_ >> (32 - take));
      word_ <<= take;
      left_ -= take;
      count -= take;
    }
    return true;
  }

  // Counts zero bits up to the next one bit and consumes them with it; false when the stream runs
  // out or the count reaches `limit`.
  bool Zeros(int limit, int& zeros) {
    zeros = 0;
    while (true) {
      if (!Refill()) return false;
      if (word_ == 0) {
        zeros += left_;
        left_ = 0;
      } else {
        const int z = std::countl_zero(word_);
        zeros += z;
        word_ <<= z + 1;
        left_ -= z + 1;
        return zeros < limit;
      }
      if (zeros >= limit) return false;
    }
  }

  const std::uint8_t* in_;
  const std::uint8_t* end_;
  std::uint32_t word_ = 0;
  int left_ = 0;
};

}  // namespace

bool LzDecodeBlock(std::uint8_t level, const std::uint8_t* packed, std::size_t packedLength,
                   std::uint8_t* destination, std::uint16_t n) {
  if (level > 8) return false;
  FlagReader reader(packed, packed + packedLength);
  std::uint8_t* out = destination;
  std::uint8_t* const outEnd = destination + n;
  while (out < outEnd) {
    if (!reader.Refill()) return false;
    if ((reader.word_ >> 31) == 0) {
      // A run of literals: as many as the word holds zero bits, at most what is still due.
      std::size_t run = reader.word_ == 0 ? 16 : static_cast<std::size_t>(std::countl_zero(reader.word_));
      if (run > static_cast<std::size_t>(reader.left_)) run = static_cast<std::size_t>(reader.left_);
      const std::size_t due = static_cast<std::size_t>(outEnd - out);
      if (run > due) run = due;
      const std::size_t available = static_cast<std::size_t>(reader.end_ - reader.in_);
      if (run > available) return false;
      if (available >= 16 && due >= 16) {
        std::memcpy(out, reader.in_, 16);
      } else {
        std::memcpy(out, reader.in_, run);
      }
      out += run;
      reader.in_ += run;
      reader.word_ <<= run;
      reader.left_ -= static_cast<int>(run);
      continue;
    }
    reader.word_ <<= 1;
    --reader.left_;
    std::uint32_t high = 0;
    if (!reader.Bits(level, high)) return false;
    if (reader.in_ == reader.end_) return false;
    const std::size_t distance = ((static_cast<std::size_t>(high) << 8) | *reader.in_++) + 1;
    // Length code: k - 1 zeros, a one, then k - 1 low bits of v = length - 1. A block holds at
    // most 32 768 bytes, so 15 or more zeros can only come from a damaged stream.
    int zeros = 0;
    if (!reader.Zeros(15, zeros)) return false;
    std::uint32_t low = 0;
    if (!reader.Bits(zeros, low)) return false;
    const std::size_t length = ((std::size_t{1} << zeros) | low) + 1;
    const std::size_t due = static_cast<std::size_t>(outEnd - out);
    if (length > due) return false;
    if (distance > static_cast<std::size_t>(out - destination)) return false;
    const std::uint8_t* from = out - distance;
    // The copy runs forward and reads what it has just written, so a distance below the length
    // repeats the last `distance` bytes.
    if (distance >= 8) {
      if (due >= length + 8) {
        for (std::size_t i = 0; i < length; i += 8) std::memcpy(out + i, from + i, 8);
      } else {
        std::size_t i = 0;
        for (; i + 8 <= length; i += 8) std::memcpy(out + i, from + i, 8);
        for (; i < length; ++i) out[i] = from[i];
      }
    } else if (distance == 1) {
      std::memset(out, out[-1], length);
    } else {
      for (std::size_t i = 0; i < length; ++i) out[i] = from[i];
    }
    out += length;
  }
  return true;
}

}  // namespace zelt
