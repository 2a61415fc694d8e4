// Picks the codec a block's method descriptor names.
#include "codecs/method.h"

#include <cstring>

#include "codecs/lz.h"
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

DecodeResult DecodeBlock(std::string_view descriptor, const std::uint8_t* packed,
                         std::size_t packedLength, std::uint8_t* destination, std::uint16_t n) {
  std::uint8_t level = 0;
  bool ok = true;
  switch (DecoderFor(descriptor, level)) {
    case BlockMethod::kLz:
      ok = LzDecodeBlock(level, packed, packedLength, destination, n);
      break;
    case BlockMethod::kRle:
      ok = RleDecodeBlock(packed, packedLength, destination, n);
      break;
    case BlockMethod::kUnknown:
      // A method of no known kind restores zero bytes; the caller has consumed its packed bytes.
      std::memset(destination, 0, n);
      break;
    case BlockMethod::kStored:
      // Not meant to come here: stored bytes follow without a packed length. Take them as they
      // are when enough were given.
      ok = packedLength >= n;
      if (ok) std::memcpy(destination, packed, n);
      break;
  }
  return ok ? DecodeResult::kOk : DecodeResult::kDamaged;
}

std::uint16_t EncodeBlock(std::string_view descriptor, const std::uint8_t* source,
                          std::uint8_t* destination, std::uint16_t n) {
  // Only a descriptor that the decoding side recognises gets a packed block; with any other the
  // block is stored (the result n), so a packed block never decodes to zeros.
  std::uint8_t level = 0;
  switch (DecoderFor(descriptor, level)) {
    case BlockMethod::kLz:
      return level <= 8 ? LzEncodeBlock(level, source, destination, n) : n;
    case BlockMethod::kRle:
      return RleEncodeBlock(source, destination, n);
    default:
      return n;
  }
}

}  // namespace zelt
