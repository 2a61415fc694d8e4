// Which codec a method descriptor selects, on the packing and the unpacking side.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "codecs/limits.h"
#include "codecs/lz.h"
#include "codecs/method.h"
#include "codecs/rle.h"
#include "tests/unit/codec_test_data.h"

namespace zelt {
namespace {

// Shared by the encoding tests and not reset between calls here, so packing one block twice and
// comparing the bytes relies on results that do not depend on earlier use.
LzEncoderMemory memory;

using testdata::Bytes;
using namespace std::string_literals;

// The s suffix keeps the zero bytes: as a plain C string this would end after "LZ". The level is
// the byte at index 6, here 5.
const std::string kLz5 = "LZ\x00\x08\x10\x08\x05\x10"s;
const std::string kRle = "RLE\x00\x08\x08"s;

TEST(CodecMethod, DescriptorsNameTheirDecoder) {
  struct Case {
    std::string descriptor;
    BlockMethod method;
    int level;  // -1: not set
  };
  const std::vector<Case> cases = {
      {"", BlockMethod::kStored, -1},
      {kLz5, BlockMethod::kLz, 5},
      {"LZ\x00\x08\x10\x08\x00\x10"s, BlockMethod::kLz, 0},
      {"LZ\x00\x08\x10\x08\xC8\x10"s, BlockMethod::kLz, 0xC8},  // any level byte selects LZ
      {kRle, BlockMethod::kRle, -1},
      {"LZ\x00\x08\x10\x08\x05\x10\x00"s, BlockMethod::kUnknown, -1},  // 9 bytes
      {"LZ\x00\x08\x10\x08\x05"s, BlockMethod::kUnknown, -1},
      {"LZ\x00\x08\x10\x08\x05\x11"s, BlockMethod::kUnknown, -1},
      {"lz\x00\x08\x10\x08\x05\x10"s, BlockMethod::kUnknown, -1},  // case matters
      {"LZ\x00\x09\x10\x08\x05\x10"s, BlockMethod::kUnknown, -1},
      {"RLE\x00\x08\x09"s, BlockMethod::kUnknown, -1},
      {"RLE\x00\x08\x08\x00"s, BlockMethod::kUnknown, -1},
      {"rle\x00\x08\x08"s, BlockMethod::kUnknown, -1},
      {"\x00"s, BlockMethod::kUnknown, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.descriptor));
    // No case expects level 77h, so finding it still there shows that DecoderFor left level alone.
    // Only the LZ rows set it.
    std::uint8_t level = 0x77;
    EXPECT_EQ(DecoderFor(c.descriptor, level), c.method);
    EXPECT_EQ(level, c.level < 0 ? 0x77 : c.level);
  }
}

TEST(CodecMethod, PackedBlocksRoundTripThroughTheDescriptor) {
  const Bytes block = testdata::Text(16384, 4);
  for (const std::string& descriptor : {kLz5, kRle, "LZ\x00\x08\x10\x08\x00\x10"s}) {
    SCOPED_TRACE(testing::PrintToString(descriptor));
    Bytes packed(block.size() + kEncoderSlack);
    const std::uint16_t length =
        EncodeBlock(descriptor, block.data(), packed.data(), 16384, memory);
    // A length equal to the block's 16384 would mean that it did not pack, leaving nothing to
    // decode below.
    ASSERT_LT(length, 16384);
    Bytes decoded(block.size());
    EXPECT_EQ(DecodeBlock(descriptor, packed.data(), length, decoded.data(), 16384),
              DecodeResult::kOk);
    EXPECT_EQ(decoded, block);
  }
  // The encoder the descriptor names, with the level of its seventh byte.
  Bytes viaMethod(block.size() + kEncoderSlack);
  Bytes direct(block.size() + kEncoderSlack);
  const std::uint16_t a = EncodeBlock(kLz5, block.data(), viaMethod.data(), 16384, memory);
  ASSERT_EQ(a, LzEncodeBlock(5, block.data(), direct.data(), 16384, memory));
  // Only the first a bytes are the packed block; what follows them in the two buffers has no
  // meaning.
  EXPECT_TRUE(std::equal(viaMethod.begin(), viaMethod.begin() + a, direct.begin()));
}

TEST(CodecMethod, UnknownDescriptorsStoreOnPackingAndGiveZerosOnUnpacking) {
  // 5000 equal bytes pack very well, so a returned 5000 comes from the descriptor being refused,
  // not from data that does not shrink.
  const Bytes block(5000, 'q');
  Bytes packed(block.size() + kEncoderSlack);
  // A block must never be packed under a descriptor that unpacks as zeros.
  EXPECT_EQ(EncodeBlock("RLE\x00\x08\x09"s, block.data(), packed.data(), 5000, memory), 5000);
  // DecoderFor takes even C8h as an LZ level, but the packing side is stricter and stores under
  // level 9.
  EXPECT_EQ(EncodeBlock("LZ\x00\x08\x10\x08\x09\x10"s, block.data(), packed.data(), 5000, memory),
            5000);
  EXPECT_EQ(EncodeBlock("LZ"s, block.data(), packed.data(), 5000, memory), 5000);

  const Bytes garbage = {0x12, 0x34, 0x56};
  for (const std::string& descriptor :
       {"RLE\x00\x08\x09"s, "LZ\x00\x08\x10\x08\x05\x10\x00"s, "XYZ"s}) {
    // Filling with EEh first shows that the call itself writes the zeros. An unknown method is not
    // damage: the result is kOk.
    Bytes out(300, 0xEE);
    EXPECT_EQ(DecodeBlock(descriptor, garbage.data(), garbage.size(), out.data(), 300),
              DecodeResult::kOk);
    EXPECT_EQ(out, Bytes(300, 0));
  }
}

TEST(CodecMethod, DamageIsReportedForEachDecoder) {
  const Bytes packed = {0x00, 0x44, 0x61, 0x00};  // ten bytes 'a' at level 0
  Bytes out(10);
  EXPECT_EQ(DecodeBlock("LZ\x00\x08\x10\x08\x00\x10"s, packed.data(), 4, out.data(), 10),
            DecodeResult::kOk);
  EXPECT_EQ(out, Bytes(10, 'a'));
  // The bytes that just decoded well now fail under level 9, then with the last byte cut off, then
  // in the RLE decoder.
  EXPECT_EQ(DecodeBlock("LZ\x00\x08\x10\x08\x09\x10"s, packed.data(), 4, out.data(), 10),
            DecodeResult::kDamaged);
  EXPECT_EQ(DecodeBlock("LZ\x00\x08\x10\x08\x00\x10"s, packed.data(), 3, out.data(), 10),
            DecodeResult::kDamaged);
  EXPECT_EQ(DecodeBlock(kRle, packed.data(), 2, out.data(), 10), DecodeResult::kDamaged);
}

}  // namespace
}  // namespace zelt
