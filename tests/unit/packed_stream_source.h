// The decoders' second form of input: the packed bytes read in order from a stream, as the stub
// decodes straight from its archive. The codec tests decode every case both ways.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "codecs/packed_input.h"

namespace zelt::testdata {

struct StreamedBytes {
  const std::vector<std::uint8_t>* bytes;
  std::size_t at = 0;

  static std::size_t Read(void* context, std::uint8_t* destination, std::size_t n) {
    auto& self = *static_cast<StreamedBytes*>(context);
    const std::size_t left = self.bytes->size() - self.at;
    const std::size_t take = n < left ? n : left;
    if (take != 0) std::memcpy(destination, self.bytes->data() + self.at, take);
    self.at += take;
    return take;
  }
};

// Decodes `packed` into an n-byte area through a stream, with `decode` one of the stream forms
// of the decoders; the area starts filled with `fill`.
template <typename DecodeFn>
bool DecodeStreamed(const std::vector<std::uint8_t>& packed, std::size_t n, std::uint8_t fill,
                    std::vector<std::uint8_t>& output, DecodeFn decode) {
  StreamedBytes source{&packed};
  PackedStream stream;
  stream.read = StreamedBytes::Read;
  stream.context = &source;
  stream.left = packed.size();
  std::vector<std::uint8_t> out(n, fill);
  const bool ok = decode(stream, out.data());
  output = out;
  return ok;
}

}  // namespace zelt::testdata
