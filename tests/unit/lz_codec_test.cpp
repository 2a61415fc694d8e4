// The LZ method's stream layout, on the worked cases and the edge cases of its format, and the
// decoder's handling of damaged streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codecs/limits.h"
#include "codecs/lz.h"
#include "codecs/lz_window.h"
#include "tests/unit/codec_test_data.h"
#include "tests/unit/drained_output.h"
#include "tests/unit/lz_oracle.h"
#include "tests/unit/packed_stream_source.h"
#include "tests/unit/window_finder_instance.h"

namespace zelt {
namespace {

using testdata::Bytes;

LzEncoderMemory memory;

Bytes Hex(std::initializer_list<int> bytes) { return Bytes(bytes.begin(), bytes.end()); }

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

Bytes Text(const char* text) { return testdata::FromText(text); }

// The encoder's stream, which the window finder of the real-mode build must give as well.
Bytes EncodeFull(std::uint8_t level, const Bytes& input) {
  Bytes out(LzFullBound(input.size()));
  out.resize(LzEncodeFull(level, input.data(), out.data(), static_cast<std::uint16_t>(input.size()),
                          memory));
  Bytes inWindow(LzFullBound(input.size()));
  inWindow.resize(LzEncodeFullInWindow(level, input.data(), inWindow.data(),
                                       static_cast<std::uint16_t>(input.size()),
                                       testdata::WindowFinderInstance()));
  EXPECT_EQ(inWindow, out) << "the window finder chose other matches";
  return out;
}

// Decodes with heap areas of exactly the packed and the unpacked size, so that the sanitizer
// build catches any access outside them; then through a stream, which must agree in the result
// and in every byte it leaves.
bool Decode(std::uint8_t level, const Bytes& packed, std::size_t n, Bytes& output) {
  std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[packed.size() ? packed.size() : 1]);
  if (!packed.empty()) std::memcpy(in.get(), packed.data(), packed.size());
  std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[n]);
  std::memset(out.get(), 0xA5, n);
  const bool ok =
      LzDecodeBlock(level, in.get(), packed.size(), out.get(), static_cast<std::uint16_t>(n));
  output.assign(out.get(), out.get() + n);
  Bytes streamed;
  const bool streamedOk =
      testdata::DecodeStreamed(packed, n, 0xA5, streamed, [&](PackedStream& s, std::uint8_t* o) {
        return LzDecodeBlock(level, s, o, static_cast<std::uint16_t>(n));
      });
  EXPECT_EQ(streamedOk, ok);
  EXPECT_TRUE(streamed == output) << "the streamed form restored other bytes";
  return ok;
}

struct LayoutCase {
  const char* what;
  Bytes input;
  std::uint8_t level;
  Bytes packed;
};

std::vector<LayoutCase> LayoutCases() {
  const Bytes ap = Text("abcdefghijklmnop");
  return {
      {"one byte", Text("a"), 0, Hex({0x00, 0x00, 0x61})},
      {"a pair is two literals", Text("aa"), 0, Hex({0x00, 0x00, 0x61, 0x61})},
      {"overlapping match of distance 3", Text("abcabcabcabc"), 0,
       Hex({0x00, 0x11, 0x61, 0x62, 0x63, 0x02})},
      {"run: a literal and a distance-1 match", Bytes(10, 'a'), 0, Hex({0x00, 0x44, 0x61, 0x00})},
      {"one high distance bit at level 1", Text("abracadabra"), 1,
       Hex({0x30, 0x01, 0x61, 0x62, 0x72, 0x61, 0x63, 0x61, 0x64, 0x06})},
      {"farthest of equally long matches", Text("abcabdabe"), 0,
       Hex({0x00, 0x1B, 0x61, 0x62, 0x63, 0x02, 0x64, 0x05, 0x65})},
      {"second flag word opens for the seventeenth bit", Text("abcdefghijklmnopq"), 0,
       Concat({Hex({0x00, 0x00}), ap, Hex({0x00, 0x00, 0x71})})},
      {"flag word opens between flag bit and distance byte", Text("abcdefghijklmnoab"), 3,
       Concat({Hex({0x01, 0x00}), Text("abcdefghijklmno"), Hex({0x00, 0x10, 0x0E})})},
      {"sixteen literals fill one word", ap, 0, Concat({Hex({0x00, 0x00}), ap})},
      {"level 8 codes literals only", Text("abcabcabcabcabcabc"), 8,
       Concat({Hex({0x00, 0x00}), Text("abcabcabcabcabca"), Hex({0x00, 0x00}), Text("bc")})},
      // The last pair aa is found 3 and 6 bytes back; both reach the end, the nearer one wins.
      {"nearest of matches reaching the end", Text("aabaacaa"), 0,
       Hex({0x00, 0x1B, 0x61, 0x61, 0x62, 0x02, 0x63, 0x02})},
  };
}

TEST(LzLayout, EncoderAndReferenceGiveTheDefinedBytes) {
  for (const auto& c : LayoutCases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(oracle::LzEncodePlain(c.level, c.input.data(), c.input.size()), c.packed);
    EXPECT_EQ(EncodeFull(c.level, c.input), c.packed);
    // The block API gives the packed form only when it is shorter than the block; with either
    // finder.
    for (const bool inWindow : {false, true}) {
      SCOPED_TRACE(inWindow ? "window finder" : "present finders");
      Bytes out(c.input.size() + kEncoderSlack);
      const auto n = static_cast<std::uint16_t>(c.input.size());
      const std::uint16_t length =
          inWindow ? LzEncodeBlockInWindow(c.level, c.input.data(), out.data(), n,
                                           testdata::WindowFinderInstance())
                   : LzEncodeBlock(c.level, c.input.data(), out.data(), n, memory);
      if (c.packed.size() < c.input.size()) {
        ASSERT_EQ(length, c.packed.size());
        EXPECT_EQ(Bytes(out.begin(), out.begin() + length), c.packed);
      } else {
        EXPECT_EQ(length, c.input.size());
      }
    }
    std::uint16_t drainedLength = 0;
    const auto n = static_cast<std::uint16_t>(c.input.size());
    const Bytes drained = testdata::EncodeDrained(
        n,
        [&](PackedDrain& drain) {
          return LzEncodeBlock(c.level, c.input.data(), drain, n, memory);
        },
        drainedLength);
    EXPECT_EQ(drainedLength, std::min(c.packed.size(), c.input.size()));
    if (c.packed.size() < c.input.size()) {
      EXPECT_EQ(drained, c.packed);
    }
    Bytes decoded;
    EXPECT_TRUE(Decode(c.level, c.packed, c.input.size(), decoded));
    EXPECT_EQ(decoded, c.input);
  }
}

TEST(LzLayout, WindowEndsAt256BytesAtLevel0) {
  // 00 01 and 254 or 255 bytes that form no other repeated pair, then 00 01 again.
  Bytes near = {0x00, 0x01};
  for (int v = 2; v < 256; ++v) near.push_back(static_cast<std::uint8_t>(v));
  Bytes far = near;
  far.push_back(0x80);
  near.insert(near.end(), {0x00, 0x01});
  far.insert(far.end(), {0x00, 0x01});
  ASSERT_EQ(near.size(), 258u);

  const Bytes matched = EncodeFull(0, near);
  EXPECT_EQ(matched, oracle::LzEncodePlain(0, near.data(), near.size()));
  // 256 literals fill 16 words; the 17th word holds the match bit and the length code 1, with the
  // distance byte FF (d = 256) after it.
  ASSERT_EQ(matched.size(), 34u + 256u + 1u);
  EXPECT_EQ(Bytes(matched.end() - 3, matched.end()), Hex({0x00, 0xC0, 0xFF}));

  const Bytes unmatched = EncodeFull(0, far);
  EXPECT_EQ(unmatched, oracle::LzEncodePlain(0, far.data(), far.size()));
  EXPECT_EQ(unmatched.size(), far.size() + 2 * 17);  // literals only
  // One level up the same pair 257 bytes back is found.
  EXPECT_LT(EncodeFull(1, far).size(), unmatched.size());
}

TEST(LzLayout, BlockOfEqualBytesIsOneLiteralAndOneMatch) {
  const Bytes block(1000, 'z');
  // Bits 0 (literal), 1 (match), then the 19-bit length code of 998, 000000000 1111100110: the
  // first word takes 14 of them, the last 5 open a second word after the distance byte.
  const Bytes expected = {0x1F, 0x40, 'z', 0x00, 0x00, 0x30};
  EXPECT_EQ(oracle::LzEncodePlain(0, block.data(), block.size()), expected);
  EXPECT_EQ(EncodeFull(0, block), expected);
  Bytes decoded;
  EXPECT_TRUE(Decode(0, expected, block.size(), decoded));
  EXPECT_EQ(decoded, block);
}

TEST(LzLayout, Level8BlockIsStoredByTheBlockApi) {
  const Bytes block = testdata::Text(5000, 3);
  Bytes out(block.size() + kEncoderSlack);
  EXPECT_EQ(LzEncodeBlock(8, block.data(), out.data(), 5000, memory), 5000);
  const Bytes full = EncodeFull(8, block);
  EXPECT_EQ(full.size(), 5000u + 2 * ((5000 + 15) / 16));
  Bytes decoded;
  EXPECT_TRUE(Decode(8, full, block.size(), decoded));
  EXPECT_EQ(decoded, block);
}

TEST(LzLayout, LevelIsPartOfTheFormat) {
  // Level 3 reads three high distance bits after the match bit, level 0 none.
  const Bytes packed =
      Concat({Hex({0x01, 0x00}), Text("abcdefghijklmno"), Hex({0x00, 0x10, 0x0E})});
  Bytes atThree;
  Bytes atZero;
  EXPECT_TRUE(Decode(3, packed, 17, atThree));
  EXPECT_EQ(atThree, Text("abcdefghijklmnoab"));
  const bool ok = Decode(0, packed, 17, atZero);
  EXPECT_FALSE(ok && atZero == atThree);
}

TEST(LzDecode, DamagedStreamsAreReported) {
  struct Damage {
    const char* what;
    std::uint8_t level;
    Bytes packed;
    std::size_t n;
  };
  const std::vector<Damage> cases = {
      {"no bytes at all", 0, {}, 1},
      {"half a flag word", 0, Hex({0x00}), 1},
      {"literal byte missing", 0, Hex({0x00, 0x00}), 1},
      {"distance byte missing", 0, Hex({0x00, 0x40, 0x61}), 4},
      {"distance before the block", 0, Hex({0x00, 0x60, 0x61, 0x01}), 3},
      {"match at the very start", 0, Hex({0x00, 0x80, 0x00}), 2},
      {"final match longer than what is due", 0, Hex({0x00, 0x44, 0x61, 0x00}), 9},
      {"length code without its one bit", 0, Hex({0x00, 0x40, 0x61, 0x00, 0x00, 0x00}), 100},
      {"length code longer than any block", 0,
       Hex({0x00, 0x40, 0x61, 0x00, 0x00, 0x00, 0x00, 0x80}), 32768},
      {"second flag word missing", 0, Concat({Hex({0x00, 0x00}), Text("abcdefghijklmnop")}), 17},
      {"high distance bits missing", 3, Concat({Hex({0x01, 0x00}), Text("abcdefghijklmno")}), 17},
      {"level above 8", 9, Hex({0x00, 0x00, 0x61}), 1},
      {"level 255", 255, Hex({0x00, 0x00, 0x61}), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes decoded;
    EXPECT_FALSE(Decode(c.level, c.packed, c.n, decoded));
  }
}

TEST(LzDecode, EveryCutOfAValidStreamIsDamaged) {
  const Bytes block = testdata::Text(3000, 11);
  for (std::uint8_t level : {0, 3, 7}) {
    const Bytes packed = EncodeFull(level, block);
    for (std::size_t cut = 0; cut < packed.size(); cut += 1 + cut / 64) {
      Bytes decoded;
      EXPECT_FALSE(Decode(level, Bytes(packed.begin(), packed.begin() + cut), block.size(), decoded))
          << "level " << int(level) << " cut at " << cut;
    }
  }
}

TEST(LzDecode, GarbageStaysInsideItsAreas) {
  std::mt19937 rng(5);
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    const Bytes packed =
        testdata::Random(rng() % 64, static_cast<std::uint32_t>(round), round % 2 ? 256 : 3);
    const std::size_t n = 1 + rng() % 200;
    Bytes decoded;
    accepted += Decode(static_cast<std::uint8_t>(rng() % 9), packed, n, decoded);
  }
  // Some of the garbage is a valid stream, most is not; neither may touch memory outside.
  EXPECT_GT(accepted, 0);
  EXPECT_LT(accepted, 3000);
}

TEST(LzDecode, TrailingBytesAfterTheLastTokenAreIgnored) {
  Bytes decoded;
  EXPECT_TRUE(Decode(0, Hex({0x00, 0x44, 0x61, 0x00, 0x99, 0x98}), 10, decoded));
  EXPECT_EQ(decoded, Bytes(10, 'a'));
}

}  // namespace
}  // namespace zelt
