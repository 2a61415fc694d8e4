// Picks the codec a block's method descriptor names.
#include "codecs/method.h"

#include <cstring>
#include <type_traits>

#include "codecs/lz.h"
#include "codecs/packed_input.h"
#include "codecs/rle.h"

namespace zelt {
namespace {

constexpr unsigned char kLzHead[6] = {'L', 'Z', 0x00, 0x08, 0x10, 0x08};
constexpr unsigned char kLzTail = 0x10;
constexpr unsigned char kRle[6] = {'R', 'L', 'E', 0x00, 0x08, 0x08};

}  // namespace

BlockMethod DecoderFor(std::string_view descriptor, std::uint8_t& level) {
  if (descriptor.empty()) return BlockMethod::kStored;
  if (descriptor.size() == 8 && std::memcmp(descriptor.data(), kLzHead, 6) == 0 &&
      static_cast<unsigned char>(descriptor[7]) == kLzTail) {
    level = static_cast<std::uint8_t>(descriptor[6]);
    return BlockMethod::kLz;
  }
  if (descriptor.size() == 6 && std::memcmp(descriptor.data(), kRle, 6) == 0) {
    return BlockMethod::kRle;
  }
  return BlockMethod::kUnknown;
}

namespace {

bool LzDecode(std::uint8_t level, const PackedBuffer& packed, std::uint8_t* destination,
              std::uint16_t n) {
  return LzDecodeBlock(level, packed.data, packed.length, destination, n);
}
bool LzDecode(std::uint8_t level, PackedStream& packed, std::uint8_t* destination,
              std::uint16_t n) {
  return LzDecodeBlock(level, packed, destination, n);
}
bool RleDecode(const PackedBuffer& packed, std::uint8_t* destination, std::uint16_t n) {
  return RleDecodeBlock(packed.data, packed.length, destination, n);
}
bool RleDecode(PackedStream& packed, std::uint8_t* destination, std::uint16_t n) {
  return RleDecodeBlock(packed, destination, n);
}

template <typename Input>
DecodeResult Decode(std::string_view descriptor, Input& packed, std::uint8_t* destination,
                    std::uint16_t n) {
  std::uint8_t level = 0;
  bool ok = true;
  switch (DecoderFor(descriptor, level)) {
    case BlockMethod::kLz:
      ok = LzDecode(level, packed, destination, n);
      break;
    case BlockMethod::kRle:
      ok = RleDecode(packed, destination, n);
      break;
    case BlockMethod::kUnknown:
      // A method of no known kind restores zero bytes; the caller passes over its packed bytes.
      std::memset(destination, 0, n);
      break;
    case BlockMethod::kStored:
      // Not meant to come here: stored bytes follow without a packed length. A buffer that holds
      // enough of them is taken as it is.
      if constexpr (std::is_same_v<Input, PackedBuffer>) {
        ok = packed.length >= n;
        if (ok) std::memcpy(destination, packed.data, n);
      } else {
        ok = false;
      }
      break;
  }
  return ok ? DecodeResult::kOk : DecodeResult::kDamaged;
}

}  // namespace

DecodeResult DecodeBlock(std::string_view descriptor, const std::uint8_t* packed,
                         std::size_t packedLength, std::uint8_t* destination, std::uint16_t n) {
  PackedBuffer input{packed, packedLength};
  return Decode(descriptor, input, destination, n);
}

DecodeResult DecodeBlock(std::string_view descriptor, PackedStream& packed,
                         std::uint8_t* destination, std::uint16_t n) {
  return Decode(descriptor, packed, destination, n);
}

namespace {

// `output` is the destination buffer or a drain (codecs/packed_output.h).
template <typename Output>
std::uint16_t Encode(std::string_view descriptor, const std::uint8_t* source, Output& output,
                     std::uint16_t n, LzEncoderMemory& memory) {
  // Only a descriptor that the decoding side recognises gets a packed block; with any other the
  // block is stored (the result n), so a packed block never decodes to zeros.
  std::uint8_t level = 0;
  switch (DecoderFor(descriptor, level)) {
    case BlockMethod::kLz:
      return level <= 8 ? LzEncodeBlock(level, source, output, n, memory) : n;
    case BlockMethod::kRle:
      return RleEncodeBlock(source, output, n);
    default:
      return n;
  }
}

}  // namespace

std::uint16_t EncodeBlock(std::string_view descriptor, const std::uint8_t* source,
                          std::uint8_t* destination, std::uint16_t n, LzEncoderMemory& memory) {
  return Encode(descriptor, source, destination, n, memory);
}

std::uint16_t EncodeBlock(std::string_view descriptor, const std::uint8_t* source,
                          PackedDrain& drain, std::uint16_t n, LzEncoderMemory& memory) {
  return Encode(descriptor, source, drain, n, memory);
}

}  // namespace zelt
