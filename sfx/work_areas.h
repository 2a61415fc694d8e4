// The stub's two work areas, allocated only when it extracts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelt::sfx {

// Each area holds one block at most (kMaxCodecBlock bytes), or one chunk of stored data.
struct WorkAreas {
  std::vector<std::uint8_t> plain;   // stored data and decoded blocks
  std::vector<std::uint8_t> packed;  // a block's packed bytes
};

}  // namespace zelt::sfx
