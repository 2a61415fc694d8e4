// LZ block decoder. The current flag word sits left-aligned in a 32-bit register: a run of
// literal bits is found with one count of leading zeros and its bytes copied in one go, and a
// match whose bits all lie in the current word is taken apart with a few shifts. Only tokens
// that cross into the next flag word go bit by bit.
#include <bit>
#include <cstring>

#include "codecs/lz.h"

namespace zelt {
namespace {

struct BitReader {
  const std::uint8_t* in;
  const std::uint8_t* end;
  std::uint32_t word = 0;  // unread bits, left-aligned; the bits below them are 0
  int left = 0;

  bool Load() {
    if (end - in < 2) return false;
    word = static_cast<std::uint32_t>(in[0] | (in[1] << 8)) << 16;
    in += 2;
    left = 16;
    return true;
  }

  // `count` bits (0 to 16), most significant first.
  bool Bits(int count, std::uint32_t& value) {
    value = 0;
    while (count > 0) {
      if (left == 0 && !Load()) return false;
      const int take = count < left ? count : left;
      value = (value << take) | (word >> (32 - take));
      word <<= take;
      left -= take;
      count -= take;
    }
    return true;
  }

  // Zero bits up to and including the next one bit; false when the stream runs out or the
  // zeros reach `limit`.
  bool Zeros(int limit, int& zeros) {
    zeros = 0;
    while (true) {
      if (left == 0 && !Load()) return false;
      if (word == 0) {
        zeros += left;
        left = 0;
        if (zeros >= limit) return false;
        continue;
      }
      const int z = std::countl_zero(word);
      zeros += z;
      word <<= z + 1;
      left -= z + 1;
      return zeros < limit;
    }
  }
};

// Copies a match forward, so that a distance below the length repeats the last `distance`
// bytes. `room` is what the destination holds from `out` on (at least `length`).
void CopyMatch(std::uint8_t* out, std::size_t distance, std::size_t length, std::size_t room) {
  const std::uint8_t* from = out - distance;
  if (distance == 1) {
    std::memset(out, out[-1], length);
    return;
  }
  std::size_t i = 0;
  if (distance < 8) {
    // The copy repeats with period `distance`, so also with the first multiple of it that is 8
    // or more; after that many single bytes it proceeds by words.
    std::size_t period = distance;
    while (period < 8) period += distance;
    const std::size_t head = period < length ? period : length;
    for (; i < head; ++i) out[i] = from[i];
    from = out - period;
  }
  if (room >= length + 8) {
    for (; i < length; i += 8) std::memcpy(out + i, from + i, 8);
  } else {
    for (; i + 8 <= length; i += 8) std::memcpy(out + i, from + i, 8);
    for (; i < length; ++i) out[i] = from[i];
  }
}

}  // namespace

bool LzDecodeBlock(std::uint8_t level, const std::uint8_t* packed, std::size_t packedLength,
                   std::uint8_t* destination, std::uint16_t n) {
  if (level > 8) return false;
  const int high = level;
  BitReader bits{packed, packed + packedLength};
  std::uint8_t* out = destination;
  std::uint8_t* const outEnd = destination + n;
  // Each round copies the literals ahead in the current word (often none) and then, unless
  // the word or the block ended first, decodes the match that follows them.
  while (out < outEnd) {
    if (bits.left == 0 && !bits.Load()) return false;
    std::size_t due = static_cast<std::size_t>(outEnd - out);
    // The marker bit just below the unread ones caps the count at `left`.
    std::size_t run =
        static_cast<std::size_t>(std::countl_zero(bits.word | (0x80000000u >> bits.left)));
    if (run > due) run = due;
    const std::size_t available = static_cast<std::size_t>(bits.end - bits.in);
    if (available >= 16 && due >= 16) {
      std::memcpy(out, bits.in, 16);
    } else {
      if (run > available) return false;
      std::memcpy(out, bits.in, run);
    }
    if (run > available) return false;
    out += run;
    bits.in += run;
    bits.word <<= run;
    bits.left -= static_cast<int>(run);
    due -= run;
    if (bits.left == 0 || due == 0) continue;

    // A match: its flag bit is the top one.
    std::uint32_t part = 0;  // high distance bits
    std::size_t length = 0;
    // Fast path: high distance bits and length code all in the current word.
    const std::uint32_t afterFlag = bits.word << 1;
    const int unread = bits.left - 1;
    const std::uint32_t lengthBits = high == 0 ? afterFlag : afterFlag << high;
    const int zeros = std::countl_zero(lengthBits | 1u);
    const int needed = high + 2 * zeros + 1;
    if (needed <= unread) {
      if (high != 0) part = afterFlag >> (32 - high);
      length = static_cast<std::size_t>((lengthBits << zeros) >> (31 - zeros)) + 1;
      bits.word = lengthBits << (2 * zeros + 1);
      bits.left = unread - needed;
    } else {
      bits.word = afterFlag;
      bits.left = unread;
      if (!bits.Bits(high, part)) return false;
    }
    if (bits.in == bits.end) return false;
    const std::size_t distance = ((static_cast<std::size_t>(part) << 8) | *bits.in++) + 1;
    if (length == 0) {
      // Length code: k - 1 zeros, a one, then the k - 1 low bits of length - 1. A block holds
      // at most 32 768 bytes, so 15 or more zeros can only come from a damaged stream.
      int z = 0;
      if (!bits.Zeros(15, z)) return false;
      std::uint32_t low = 0;
      if (!bits.Bits(z, low)) return false;
      length = ((std::size_t{1} << z) | low) + 1;
    }
    if (length > due) return false;
    if (distance > static_cast<std::size_t>(out - destination)) return false;
    if (distance >= 16 && due >= length + 16) {
      // The common case: no overlap within 16 bytes and room to copy whole 16-byte pieces.
      const std::uint8_t* from = out - distance;
      std::memcpy(out, from, 16);
      for (std::size_t i = 16; i < length; i += 16) std::memcpy(out + i, from + i, 16);
    } else {
      CopyMatch(out, distance, length, due);
    }
    out += length;
  }
  return true;
}

}  // namespace zelt
