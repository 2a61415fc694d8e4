// LZ block decoder. The flag bits sit left-aligned in a 64-bit register: a run of literal
// bits is found with one count of leading zeros and its bytes copied in one go, and a match is
// taken apart with a few shifts, the next flag word appended below the unread bits when the
// token needs it.
#include <bit>
#include <cstring>

#include "codecs/lz.h"
#include "codecs/packed_input.h"

namespace zelt {
namespace {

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

// The decoder proper, for either form of input (codecs/packed_input.h): with a buffer its
// refills are constant false and vanish. Its speed hangs on counting leading zeros, which the
// baseline x86-64 instruction set does slowly, so on x86-64 a second copy of the buffer form is
// compiled for processors with LZCNT and chosen at run time.
#if defined(__GNUC__)
#define ZELT_ALWAYS_INLINE [[gnu::always_inline]]
#else
#define ZELT_ALWAYS_INLINE
#endif
template <typename Input>
ZELT_ALWAYS_INLINE inline bool Decode(std::uint8_t level, Input& input, std::uint8_t* destination,
                                      std::uint16_t n) {
  const int high = level;
  const std::uint8_t* in;
  const std::uint8_t* inEnd;
  input.Start(in, inEnd);
  std::uint8_t* out = destination;
  std::uint8_t* const outEnd = destination + n;
  // Unread flag bits, left-aligned, then a one bit that marks their end, then zeros; `left`
  // counts the unread bits. The marker stops every count of leading zeros at the end of the
  // unread bits. The next flag word lies where the data bytes read so far end at the moment the
  // bits run out, so a word is appended exactly when a token needs more bits than are left:
  // before a match's distance byte for its high bits, after it for its length code.
  std::uint64_t word = std::uint64_t{1} << 63;
  int left = 0;
  auto append = [&]() -> bool {
    if (inEnd - in < 2 && !input.Refill(in, inEnd, 2)) return false;
    const std::uint64_t next = static_cast<std::uint64_t>(in[0] | (in[1] << 8));
    in += 2;
    word = (word ^ (std::uint64_t{1} << (63 - left))) | (next << (48 - left)) |
           (std::uint64_t{1} << (47 - left));
    left += 16;
    return true;
  };
  while (out < outEnd) {
    if (left == 0 && !append()) return false;
    std::size_t due = static_cast<std::size_t>(outEnd - out);
    // The literals ahead, at most `left` of them thanks to the marker.
    std::size_t run = static_cast<std::size_t>(std::countl_zero(word));
    if (run > due) run = due;
    std::size_t available = static_cast<std::size_t>(inEnd - in);
    if (run > available) {
      if (!input.Refill(in, inEnd, run)) return false;
      available = static_cast<std::size_t>(inEnd - in);
    }
    if (run <= 16 && available >= 16 && due >= 16) {
      std::memcpy(out, in, 16);
    } else {
      std::memcpy(out, in, run);
    }
    out += run;
    in += run;
    word <<= run;
    left -= static_cast<int>(run);
    due -= run;
    if (left == 0 || due == 0) continue;

    // A match: the flag bit on top, then the high distance bits.
    if (left < 1 + high && !append()) return false;
    const std::size_t part = static_cast<std::size_t>(word >> (63 - high)) & ((1u << high) - 1u);
    word <<= 1 + high;
    left -= 1 + high;
    if (in == inEnd && !input.Refill(in, inEnd, 1)) return false;
    const std::size_t distance = ((part << 8) | *in++) + 1;
    // Length code: k - 1 zeros, a one, then the k - 1 low bits of v = length - 1. A block holds
    // at most 32 768 bytes, so 15 or more zeros can only come from a damaged stream.
    int zeros = std::countl_zero(word);
    while (zeros >= left) {
      if (left >= 15 || !append()) return false;
      zeros = std::countl_zero(word);
    }
    if (zeros >= 15) return false;
    const int needed = 2 * zeros + 1;
    while (left < needed) {
      if (!append()) return false;
    }
    const std::size_t length = static_cast<std::size_t>((word << zeros) >> (63 - zeros)) + 1;
    word <<= needed;
    left -= needed;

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

#if defined(__x86_64__) && defined(__GNUC__)
#define ZELT_LZ_DECODE_CLONE 1
[[gnu::target("lzcnt")]] bool DecodeWithLzcnt(std::uint8_t level, PackedBuffer& input,
                                              std::uint8_t* destination, std::uint16_t n) {
  return Decode(level, input, destination, n);
}

bool HasLzcnt() {
#if defined(__clang__)
  // This compiler's run-time check does not know LZCNT by name; every processor with BMI2 has it.
  return __builtin_cpu_supports("bmi2");
#else
  return __builtin_cpu_supports("lzcnt");
#endif
}
#endif

}  // namespace

bool LzDecodeBlock(std::uint8_t level, const std::uint8_t* packed, std::size_t packedLength,
                   std::uint8_t* destination, std::uint16_t n) {
  if (level > 8) return false;
  PackedBuffer input{packed, packedLength};
#ifdef ZELT_LZ_DECODE_CLONE
  static const bool lzcnt = HasLzcnt();
  if (lzcnt) return DecodeWithLzcnt(level, input, destination, n);
#endif
  return Decode(level, input, destination, n);
}

bool LzDecodeBlock(std::uint8_t level, PackedStream& packed, std::uint8_t* destination,
                   std::uint16_t n) {
  if (level > 8) return false;
  return Decode(level, packed, destination, n);
}

}  // namespace zelt
