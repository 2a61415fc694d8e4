// Run-length block decoder.
#include <cstring>

#include "codecs/rle.h"

namespace zelt {

bool RleDecodeBlock(const std::uint8_t* packed, std::size_t packedLength,
                    std::uint8_t* destination, std::uint16_t n) {
  const std::uint8_t* in = packed;
  const std::uint8_t* const inEnd = packed + packedLength;
  std::uint8_t* out = destination;
  std::uint8_t* const outEnd = destination + n;
  while (out < outEnd) {
    if (in == inEnd) return false;
    const unsigned control = *in++;
    const std::size_t due = static_cast<std::size_t>(outEnd - out);
    if (control <= 0x7F) {
      const std::size_t run = control + 1;
      if (run > due || run > static_cast<std::size_t>(inEnd - in)) return false;
      std::memcpy(out, in, run);
      in += run;
      out += run;
    } else {
      const std::size_t run = control - 126;
      if (run > due || in == inEnd) return false;
      std::memset(out, *in++, run);
      out += run;
    }
  }
  return true;
}

}  // namespace zelt
