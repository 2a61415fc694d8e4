// Where a block decoder takes its packed bytes from. The decoders read them strictly in order,
// so they need not all be in memory at once: a program short of memory decodes a block straight
// from its archive through a small chunk, with the same decoder as the one that reads a buffer.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zelt {

// The whole packed block in one buffer: once it is used up nothing more comes.
struct PackedBuffer {
  const std::uint8_t* data;
  std::size_t length;

  void Start(const std::uint8_t*& in, const std::uint8_t*& end) const {
    in = data;
    end = data + length;
  }
  static constexpr bool Refill(const std::uint8_t*&, const std::uint8_t*&, std::size_t) {
    return false;
  }
};

// The packed block read in order by a callback, `left` bytes in all, through a chunk of its own.
struct PackedStream {
  // Reads up to n bytes; fewer only when the source has no more.
  using Read = std::size_t (*)(void* context, std::uint8_t* destination, std::size_t n);
  // Longer than any piece a decoder asks for at once (an RLE literal run is 128 bytes).
  static constexpr std::size_t kChunk = 512;

  Read read;
  void* context;
  std::size_t left;  // bytes of the block not yet read into the chunk
  std::uint8_t chunk[kChunk];

  void Start(const std::uint8_t*& in, const std::uint8_t*& end) const {
    in = chunk;
    end = chunk;
  }
  // Keeps the unread bytes [in, end), moved to the front of the chunk, and reads behind them, so
  // that at least `need` bytes (at most kChunk) stand at `in`. False when the block has fewer.
  bool Refill(const std::uint8_t*& in, const std::uint8_t*& end, std::size_t need);
};

}  // namespace zelt
