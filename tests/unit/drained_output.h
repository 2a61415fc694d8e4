// The encoders' drained form as the real-mode packer runs it: the packed bytes handed on through
// the stage are gathered here, to be compared with the whole form's.
#pragma once
#include <cstdint>
#include <vector>

#include "codecs/packed_output.h"

namespace zelt::testdata {

struct GatheringDrain {
  PackedDrain drain{Gather, this, {}};
  std::vector<std::uint8_t> handedOn;

  static void Gather(void* context, const std::uint8_t* bytes, std::size_t n) {
    auto& self = *static_cast<GatheringDrain*>(context);
    self.handedOn.insert(self.handedOn.end(), bytes, bytes + n);
  }
};

// The packed form the drained encoder gave: its bytes when it packed (and then exactly the
// length it returned), the result n with nothing when it did not.
template <typename Encode>
std::vector<std::uint8_t> EncodeDrained(std::uint16_t n, Encode encode, std::uint16_t& length) {
  GatheringDrain gathering;
  length = encode(gathering.drain);
  if (length == n) return {};
  return gathering.handedOn;
}

}  // namespace zelt::testdata
