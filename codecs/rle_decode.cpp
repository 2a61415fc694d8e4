// Run-length block decoder, for either form of input (codecs/packed_input.h).
#include <cstring>

#include "codecs/packed_input.h"
#include "codecs/rle.h"

namespace zelt {
namespace {

template <typename Input>
bool Decode(Input& input, std::uint8_t* destination, std::uint16_t n) {
  const std::uint8_t* in;
  const std::uint8_t* inEnd;
  input.Start(in, inEnd);
  std::uint8_t* out = destination;
  std::uint8_t* const outEnd = destination + n;
  while (out < outEnd) {
    // A stream starts with an empty chunk, so its first control byte already comes through Refill;
    // a plain buffer's Refill fails, which makes running out an error.
    if (in == inEnd && !input.Refill(in, inEnd, 1)) return false;
    const unsigned control = *in++;
    const std::size_t due = static_cast<std::size_t>(outEnd - out);
    if (control <= 0x7F) {
      const std::size_t run = control + 1;
      if (run > due) return false;
      // The literals must stand in one piece for the copy, so a run cut by the chunk's end is
      // joined by Refill, which resets both pointers.
      if (run > static_cast<std::size_t>(inEnd - in) && !input.Refill(in, inEnd, run)) return false;
      std::memcpy(out, in, run);
      in += run;
      out += run;
    } else {
      // 80 gives 2 copies and FF gives 129.
      const std::size_t run = control - 126;
      if (run > due) return false;
      if (in == inEnd && !input.Refill(in, inEnd, 1)) return false;
      std::memset(out, *in++, run);
      out += run;
    }
  }
  // The loop ends once n bytes are out, so n = 0 reads nothing and packed bytes left over are no
  // error.
  return true;
}

}  // namespace

bool RleDecodeBlock(const std::uint8_t* packed, std::size_t packedLength, std::uint8_t* destination,
                    std::uint16_t n) {
  PackedBuffer input{packed, packedLength};
  return Decode(input, destination, n);
}

bool RleDecodeBlock(PackedStream& packed, std::uint8_t* destination, std::uint16_t n) {
  return Decode(packed, destination, n);
}

}  // namespace zelt
