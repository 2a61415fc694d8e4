// libFuzzer target for the block codecs (built with ZELT_FUZZ; see scripts/fuzz.sh).
// The first input byte picks what is exercised, the second the LZ level:
//   0: the input block packed with LZ, compared with the plain-scan reference, decoded back;
//   1: the same with RLE;
//   2: the input decoded as an LZ stream of a length taken from it, in exact-size buffers, and
//      again read in order through a PackedStream, which must agree in result and, when both
//      succeed, in bytes (a failed block's destination is scratch: no caller keeps it);
//   3: the same as an RLE stream.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "codecs/limits.h"
#include "codecs/lz.h"
#include "codecs/packed_input.h"
#include "codecs/rle.h"
#include "tests/unit/lz_oracle.h"
#include "tests/unit/rle_oracle.h"

namespace {

zelt::LzEncoderMemory memory;

void Check(bool condition) {
  if (!condition) std::abort();
}

struct Remaining {
  const std::uint8_t* data;
  std::size_t size;
};

std::size_t ReadRemaining(void* context, std::uint8_t* destination, std::size_t n) {
  auto& r = *static_cast<Remaining*>(context);
  const std::size_t take = n < r.size ? n : r.size;
  std::memcpy(destination, r.data, take);
  r.data += take;
  r.size -= take;
  return take;
}

void RoundTripLz(std::uint8_t level, const std::uint8_t* data, std::size_t n) {
  const std::vector<std::uint8_t> expected = zelt::oracle::LzEncodePlain(level, data, n);
  std::unique_ptr<std::uint8_t[]> full(new std::uint8_t[zelt::LzFullBound(n)]);
  const std::size_t length =
      zelt::LzEncodeFull(level, data, full.get(), static_cast<std::uint16_t>(n), memory);
  Check(length == expected.size() && std::memcmp(full.get(), expected.data(), length) == 0);
  std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[n + zelt::kEncoderSlack]);
  const std::uint16_t packed =
      zelt::LzEncodeBlock(level, data, out.get(), static_cast<std::uint16_t>(n), memory);
  Check(expected.size() < n ? packed == expected.size() : packed == n);
  std::unique_ptr<std::uint8_t[]> stream(new std::uint8_t[length]);
  std::memcpy(stream.get(), full.get(), length);
  std::unique_ptr<std::uint8_t[]> decoded(new std::uint8_t[n]);
  Check(zelt::LzDecodeBlock(level, stream.get(), length, decoded.get(),
                            static_cast<std::uint16_t>(n)));
  Check(std::memcmp(decoded.get(), data, n) == 0);
}

void RoundTripRle(const std::uint8_t* data, std::size_t n) {
  const std::vector<std::uint8_t> expected = zelt::oracle::RleEncodePlain(data, n);
  std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[n + zelt::kEncoderSlack]);
  const std::uint16_t packed = zelt::RleEncodeBlock(data, out.get(), static_cast<std::uint16_t>(n));
  if (expected.size() < n) {
    Check(packed == expected.size() && std::memcmp(out.get(), expected.data(), packed) == 0);
  } else {
    Check(packed == n);
  }
  std::unique_ptr<std::uint8_t[]> stream(new std::uint8_t[expected.size()]);
  std::memcpy(stream.get(), expected.data(), expected.size());
  std::unique_ptr<std::uint8_t[]> decoded(new std::uint8_t[n]);
  Check(zelt::RleDecodeBlock(stream.get(), expected.size(), decoded.get(),
                             static_cast<std::uint16_t>(n)));
  Check(std::memcmp(decoded.get(), data, n) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int mode = data[0] % 4;
  const std::uint8_t level = static_cast<std::uint8_t>(data[1] % 10);
  data += 2;
  size -= 2;
  if (mode == 0 || mode == 1) {
    const std::size_t n = size < zelt::kMaxCodecBlock ? size : zelt::kMaxCodecBlock;
    if (mode == 0) {
      RoundTripLz(level % 9, data, n);
    } else {
      RoundTripRle(data, n);
    }
    return 0;
  }
  // Garbage: the unpacked length from two bytes, the rest as the packed stream, both in areas of
  // exactly their size.
  if (size < 2) return 0;
  const std::size_t n = 1 + ((data[0] | (data[1] << 8)) % zelt::kMaxCodecBlock);
  const std::size_t packedLength = size - 2;
  std::unique_ptr<std::uint8_t[]> stream(new std::uint8_t[packedLength ? packedLength : 1]);
  if (packedLength) std::memcpy(stream.get(), data + 2, packedLength);
  std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[n]);
  std::unique_ptr<std::uint8_t[]> streamedOut(new std::uint8_t[n]);
  std::memset(out.get(), 0x5A, n);
  std::memset(streamedOut.get(), 0x5A, n);
  Remaining remaining{stream.get(), packedLength};
  zelt::PackedStream streamed;
  streamed.read = ReadRemaining;
  streamed.context = &remaining;
  streamed.left = packedLength;
  const auto count = static_cast<std::uint16_t>(n);
  bool ok, streamedOk;
  if (mode == 2) {
    ok = zelt::LzDecodeBlock(level, stream.get(), packedLength, out.get(), count);
    streamedOk = zelt::LzDecodeBlock(level, streamed, streamedOut.get(), count);
  } else {
    ok = zelt::RleDecodeBlock(stream.get(), packedLength, out.get(), count);
    streamedOk = zelt::RleDecodeBlock(streamed, streamedOut.get(), count);
  }
  Check(ok == streamedOk);
  if (ok) Check(std::memcmp(out.get(), streamedOut.get(), n) == 0);
  return 0;
}
