// Where a block encoder puts its packed bytes when the whole packed block cannot stand in memory
// beside its source (the real-mode build, whose data segment holds one block buffer): they pass
// through a small stage and are handed on, in order, as soon as nothing more changes them. The
// same encoders write either form; only the stage is new.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zelt {

struct PackedDrain {
  // Takes the next n packed bytes of the block.
  using Take = void (*)(void* context, const std::uint8_t* bytes, std::size_t n);
  // Once the stage holds this many bytes, those that are final are handed on. A step of an
  // encoder writes far less than kRoom behind it (an RLE literal run with its 16-byte copies
  // is the longest).
  static constexpr std::size_t kStage = 768;
  static constexpr std::size_t kRoom = 256;

  Take take;
  void* context;
  std::uint8_t stage[kStage + kRoom];

  // Hands on the first `settled` of the `length` bytes in the stage and moves the rest to its
  // front.
  void HandOn(std::size_t settled, std::size_t length);
};

}  // namespace zelt
