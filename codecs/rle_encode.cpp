// Run-length block encoder. Stretches without an equal neighbour pair are found a word at a time
// and copied as literals; each pair is then judged by the repeat rule.
#include <bit>
#include <cstring>

#include "codecs/packed_output.h"
#include "codecs/rle.h"

namespace zelt {
namespace {

std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// First k in [from, last) with block[k] == block[k + 1], or `last` when there is none.
std::size_t NextPair(const std::uint8_t* block, std::size_t from, std::size_t last) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  std::size_t k = from;
  // The lowest flagged byte of the zero-byte test is always exact.
  while (k + 17 <= last + 1) {
    const std::uint64_t x = Load64(block + k) ^ Load64(block + k + 1);
    const std::uint64_t y = Load64(block + k + 8) ^ Load64(block + k + 9);
    const std::uint64_t zx = (x - kOnes) & ~x & kHighs;
    const std::uint64_t zy = (y - kOnes) & ~y & kHighs;
    if ((zx | zy) != 0) {
      if (zx != 0) return k + static_cast<std::size_t>(std::countr_zero(zx) >> 3);
      return k + 8 + static_cast<std::size_t>(std::countr_zero(zy) >> 3);
    }
    k += 16;
  }
  while (k + 9 <= last + 1) {
    const std::uint64_t x = Load64(block + k) ^ Load64(block + k + 1);
    const std::uint64_t zero = (x - kOnes) & ~x & kHighs;
    if (zero != 0) return k + static_cast<std::size_t>(std::countr_zero(zero) >> 3);
    k += 8;
  }
  while (k < last && block[k] != block[k + 1]) ++k;
  return k;
}

// The packed block whole in the destination.
struct WholeOutput {
  static constexpr std::size_t handedOn = 0;
  static void Settle(std::size_t&, std::size_t&) {}
  static std::size_t Finish(std::size_t length) { return length; }
};

// The packed block handed on through a drain, whose stage is the destination: whenever that
// fills, the bytes before the open run's control byte go on.
struct DrainedOutput {
  PackedDrain& drain;
  std::size_t handedOn = 0;  // the packed bytes before the stage's first one

  void Settle(std::size_t& length, std::size_t& control) {
    if (length < PackedDrain::kStage) return;
    drain.HandOn(control, length);
    handedOn += control;
    length -= control;
    control = 0;
  }
  std::size_t Finish(std::size_t length) {
    drain.HandOn(length, length);
    return handedOn + length;
  }
};

// `length` and `control` are offsets in the destination, which starts `out.handedOn` bytes into
// the packed block.
template <typename Output>
std::uint16_t Encode(const std::uint8_t* source, std::uint8_t* destination, std::uint16_t n,
                     Output out) {
  const std::size_t size = n;
  // `length` counts the bytes written, the open run's control byte included; that byte is only
  // committed once the run holds a byte (t > 0), so a packed form of n bytes or more is
  // recognised as soon as length - (t == 0) reaches n.
  std::size_t length = 1;
  std::size_t control = 0;
  std::size_t t = 0;
  std::size_t i = 0;

  // Appends source[i, i + count) to the open literal runs, closing full runs of 128.
  auto appendLiterals = [&](std::size_t count) -> bool {
    while (count > 0) {
      out.Settle(length, control);
      std::size_t take = 128 - t;
      if (take > count) take = count;
      if (out.handedOn + length + take >= size) return false;
      if (i + take + 16 <= size) {
        // Whole 16-byte pieces: the last one may run up to 15 bytes past the literals, which
        // stays within the block and, since length + take < n, the destination's slack (or the
        // stage's room).
        for (std::size_t k = 0; k < take; k += 16) {
          std::memcpy(destination + length + k, source + i + k, 16);
        }
      } else {
        std::memcpy(destination + length, source + i, take);
      }
      length += take;
      i += take;
      t += take;
      count -= take;
      if (t == 128) {
        destination[control] = 0x7F;
        control = length++;
        t = 0;
      }
    }
    return true;
  };

  while (true) {
    // Every byte before the next pair that starts a repeat is a literal; so is a lone pair, and
    // so is the block's last byte. The open run's count at a pair follows from the bytes before
    // it, since a run closes after every 128.
    std::size_t pair = i;
    while (true) {
      pair = NextPair(source, pair, size - 1);
      if (pair == size - 1) break;
      const std::uint8_t c0 = source[pair];
      const bool startsRun = (t + (pair - i)) % 128 == 0;
      if (pair + 2 == size || source[pair + 2] == c0 || startsRun ||
          (pair + 3 < size && source[pair + 3] == source[pair + 2])) {
        break;
      }
      pair += 2;
    }
    if (!appendLiterals(pair - i)) return n;
    if (pair == size - 1) {
      if (out.handedOn + length + 1 >= size) return n;
      destination[length++] = source[i];
      destination[control] = static_cast<std::uint8_t>(t);
      return static_cast<std::uint16_t>(out.Finish(length));
    }
    const std::uint8_t c0 = source[i];
    if (t == 0) {
      --length;
    } else {
      destination[control] = static_cast<std::uint8_t>(t - 1);
    }
    // The run: up to 129 bytes c0, compared a word at a time where the block allows.
    std::size_t run = 2;
    const std::size_t limit = size - i < 129 ? size - i : 129;
    const std::uint64_t all = 0x0101010101010101ull * c0;
    while (std::endian::native == std::endian::little && run + 8 <= limit) {
      const std::uint64_t x = Load64(source + i + run) ^ all;
      if (x != 0) {
        run += static_cast<std::size_t>(std::countr_zero(x) >> 3);
        break;
      }
      run += 8;
    }
    while (run < limit && source[i + run] == c0) ++run;
    if (out.handedOn + length + 2 >= size) return n;
    destination[length++] = static_cast<std::uint8_t>(run + 126);
    destination[length++] = c0;
    i += run;
    if (i == size) return static_cast<std::uint16_t>(out.Finish(length));
    control = length++;
    t = 0;
    out.Settle(length, control);
  }
}

}  // namespace

std::uint16_t RleEncodeBlock(const std::uint8_t* source, std::uint8_t* destination,
                             std::uint16_t n) {
  return Encode(source, destination, n, WholeOutput{});
}

std::uint16_t RleEncodeBlock(const std::uint8_t* source, PackedDrain& drain, std::uint16_t n) {
  return Encode(source, drain.stage, n, DrainedOutput{drain});
}

}  // namespace zelt
