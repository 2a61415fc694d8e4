// The run-length method: the defined bytes of the worked cases, the fast encoder against the
// byte-at-a-time reference, and damaged streams.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codecs/limits.h"
#include "codecs/rle.h"
#include "tests/unit/codec_test_data.h"
#include "tests/unit/drained_output.h"
#include "tests/unit/packed_stream_source.h"
#include "tests/unit/rle_oracle.h"

namespace zelt {
namespace {

using testdata::Bytes;

// The iterator pair converts each int to a byte; values above 0xFF would lose their high bits
// without an error.
Bytes Hex(std::initializer_list<int> bytes) { return Bytes(bytes.begin(), bytes.end()); }

Bytes Counting(int from, int count) {
  Bytes out;
  for (int i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(from + i));
  return out;
}

// Both forms of input, which must agree in the result and in every byte they leave.
bool Decode(const Bytes& packed, std::size_t n, Bytes& output) {
  // The heap areas are exactly as long as the data (one byte for an empty stream), so a read or
  // write past the end leaves the allocation, where a memory checker can report it.
  std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[packed.size() ? packed.size() : 1]);
  if (!packed.empty()) std::memcpy(in.get(), packed.data(), packed.size());
  std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[n]);
  // The fill makes bytes the decoder never wrote comparable: the streamed form is given the same
  // 0xA5, so after a failure both outputs must still agree over all n bytes.
  std::memset(out.get(), 0xA5, n);
  const bool ok = RleDecodeBlock(in.get(), packed.size(), out.get(), static_cast<std::uint16_t>(n));
  output.assign(out.get(), out.get() + n);
  Bytes streamed;
  const bool streamedOk =
      testdata::DecodeStreamed(packed, n, 0xA5, streamed, [&](PackedStream& s, std::uint8_t* o) {
        return RleDecodeBlock(s, o, static_cast<std::uint16_t>(n));
      });
  // Checked here rather than in the tests, so every Decode call, on good or damaged input,
  // compares the two forms.
  EXPECT_EQ(streamedOk, ok);
  EXPECT_TRUE(streamed == output) << "the streamed form restored other bytes";
  return ok;
}

// Encodes on an exact-size destination: the packed bytes when shorter than the block, else
// nothing (and the result must be n).
Bytes Encode(const Bytes& block) {
  std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[block.size() + kEncoderSlack]);
  const std::uint16_t length =
      RleEncodeBlock(block.data(), out.get(), static_cast<std::uint16_t>(block.size()));
  EXPECT_LE(length, block.size());
  // The drained form, as the real-mode packer runs it, hands on the same bytes.
  std::uint16_t drainedLength = 0;
  const Bytes drained = testdata::EncodeDrained(
      static_cast<std::uint16_t>(block.size()),
      [&](PackedDrain& drain) {
        return RleEncodeBlock(block.data(), drain, static_cast<std::uint16_t>(block.size()));
      },
      drainedLength);
  EXPECT_EQ(drainedLength, length);
  // An empty result stands for "did not get shorter". The packed bytes are compared only below
  // this point, while the two lengths have to agree in either case.
  if (length == block.size()) return {};
  EXPECT_TRUE(drained == Bytes(out.get(), out.get() + length))
      << "the drained form handed on other bytes";
  return Bytes(out.get(), out.get() + length);
}

// The reference has no early stop, so its output may be longer than the block; then the fast
// encoder must report n, which Encode turns into an empty result. The reference bytes are decoded
// in both cases, so the decoder also meets streams that grew. ASSERT_ leaves only this function,
// so a caller that loops must test HasFatalFailure itself.
void ExpectSameAsReference(const Bytes& block) {
  const Bytes expected = oracle::RleEncodePlain(block.data(), block.size());
  // At worst five bytes become six, with the division rounded up: n = 5 allows 5 + 1 = 6, and n =
  // 1 allows 2, a control byte and its literal.
  ASSERT_LE(expected.size(), block.size() + (block.size() + 4) / 5);
  const Bytes got = Encode(block);
  if (expected.size() < block.size()) {
    ASSERT_EQ(got, expected);
  } else {
    ASSERT_TRUE(got.empty());
  }
  Bytes decoded;
  ASSERT_TRUE(Decode(expected, block.size(), decoded));
  ASSERT_EQ(decoded, block);
}

// A control byte c up to 0x7F is followed by c + 1 literals; from 0x80 on, the one byte after it
// is repeated c - 126 times. So "aaaaa" packs to 0x83 0x61, as 0x83 is 131 and 131 - 126 = 5. A
// pair inside a literal run becomes a repeat only if it ends the block or another pair follows it;
// "abccd" therefore stays one run of five literals.
TEST(RleLayout, WorkedCases) {
  struct Case {
    const char* what;
    Bytes input;
    Bytes packed;
  };
  const auto text = testdata::FromText;
  // Values 0 to 129 hold no repeat: the first 128 fill a run under 0x7F, and the last two, 0x80
  // and 0x81, open a new one under 0x01.
  Bytes ascending = Counting(0, 130);
  Bytes ascendingPacked = {0x7F};
  for (int v = 0; v < 128; ++v) ascendingPacked.push_back(static_cast<std::uint8_t>(v));
  ascendingPacked.insert(ascendingPacked.end(), {0x01, 0x80, 0x81});
  Bytes literals128 = {0x7F};
  const Bytes counting128 = Counting(0, 128);
  literals128.insert(literals128.end(), counting128.begin(), counting128.end());
  const std::vector<Case> cases = {
      {"one byte", text("a"), Hex({0x00, 0x61})},
      {"a pair", text("aa"), Hex({0x80, 0x61})},
      {"no repeat", text("abc"), Hex({0x02, 0x61, 0x62, 0x63})},
      {"five equal", text("aaaaa"), Hex({0x83, 0x61})},
      {"repeat, then a literal", text("aaab"), Hex({0x81, 0x61, 0x00, 0x62})},
      {"pair at the end of the block", text("abcc"), Hex({0x01, 0x61, 0x62, 0x80, 0x63})},
      {"lone pair stays literal", text("abccd"), Hex({0x04, 0x61, 0x62, 0x63, 0x63, 0x64})},
      {"pair followed by a pair", text("abccdd"), Hex({0x01, 0x61, 0x62, 0x80, 0x63, 0x80, 0x64})},
      {"three equal always repeat", text("abcccd"),
       Hex({0x01, 0x61, 0x62, 0x81, 0x63, 0x00, 0x64})},
      {"worst case grows", text("xccdd"), Hex({0x00, 0x78, 0x80, 0x63, 0x80, 0x64})},
      {"129 equal", Bytes(129, 7), Hex({0xFF, 0x07})},
      {"130 zero bytes", Bytes(130, 0), Hex({0xFF, 0x00, 0x00, 0x00})},
      {"128 literals fill a run", counting128, literals128},
      {"the 129th literal opens a run", ascending, ascendingPacked},
      {"pair right after a repeat", text("aaaabbc"), Hex({0x82, 0x61, 0x80, 0x62, 0x00, 0x63})},
      {"pair at the start", text("bbcd"), Hex({0x80, 0x62, 0x01, 0x63, 0x64})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(oracle::RleEncodePlain(c.input.data(), c.input.size()), c.packed);
    const Bytes got = Encode(c.input);
    // A packed form of equal length counts as no gain: "aa" packs to two bytes, so Encode has to
    // return nothing for it.
    if (c.packed.size() < c.input.size()) {
      EXPECT_EQ(got, c.packed);
    } else {
      EXPECT_TRUE(got.empty());
    }
    Bytes decoded;
    EXPECT_TRUE(Decode(c.packed, c.input.size(), decoded));
    EXPECT_EQ(decoded, c.input);
  }
}

// Within a literal run this lone pair would stay literal, since 0x01 0x02 behind it is no pair.
TEST(RleLayout, PairRightAfterAFullLiteralRunRepeats) {
  // 128 literals close a run; the pair that follows opens the next run with t = 0.
  Bytes block = Counting(0, 128);
  block.insert(block.end(), {0xAA, 0xAA, 0x01, 0x02});
  Bytes expected = {0x7F};
  const Bytes counting = Counting(0, 128);
  expected.insert(expected.end(), counting.begin(), counting.end());
  expected.insert(expected.end(), {0x80, 0xAA, 0x01, 0x01, 0x02});
  EXPECT_EQ(oracle::RleEncodePlain(block.data(), block.size()), expected);
  // The packed form takes 129 + 5 = 134 bytes for a block of 132, so here the fast encoder has to
  // report the block length.
  ExpectSameAsReference(block);
}

TEST(RleReference, FastEncoderMatchesOnVariedData) {
  // Sizes 127 to 131 lie around the two run limits, 128 literals and 129 repeats, where a run has
  // to close and the next one open.
  const std::vector<std::size_t> sizes = {1,   2,   3,    4,     5,     6,    7,   8,
                                          9,   15,  16,   17,    127,   128,  129, 130,
                                          131, 257, 1000, 16384, 27306, 32768};
  std::uint32_t seed = 1;
  for (const std::size_t n : sizes) {
    const std::vector<std::pair<const char*, Bytes>> blocks = {
        {"random", testdata::Random(n, seed)},
        {"two letters", testdata::Random(n, seed + 1, 2)},
        {"three letters", testdata::Random(n, seed + 2, 3)},
        {"runs", testdata::Runs(n, seed + 3)},
        {"text", testdata::Text(n, seed + 4)},
        {"binary", testdata::Binary(n, seed + 5)},
        {"all equal", Bytes(n, 9)},
    };
    // Each size uses seed to seed + 5, so a step of ten keeps the seeds of different sizes apart.
    seed += 10;
    for (const auto& [name, block] : blocks) {
      SCOPED_TRACE(std::string(name) + ", n = " + std::to_string(n));
      ExpectSameAsReference(block);
      // A failed ASSERT_ in the helper returns only from the helper; without this test the loops
      // would go on.
      if (HasFatalFailure()) return;
    }
  }
}

TEST(RleReference, WorstCaseStopsAtTheBlockLength) {
  // xccdd repeated: five bytes become six, so the block API reports n.
  Bytes block;
  while (block.size() < 30000) block.insert(block.end(), {'x', 'c', 'c', 'd', 'd'});
  // 6000 groups of six bytes. In each, x is a literal under its own control byte, cc repeats
  // because dd follows it, and dd repeats because it opens a run.
  EXPECT_EQ(oracle::RleEncodePlain(block.data(), block.size()).size(), 36000u);
  EXPECT_TRUE(Encode(block).empty());
}

// 0x80 is the shortest repeat, two bytes, and 0xFF the longest, 129; the literal run 0x01 then
// adds two more to reach 131.
TEST(RleDecode, RepeatControlBytesAtBothEnds) {
  Bytes decoded;
  EXPECT_TRUE(Decode(Hex({0x80, 0x41}), 2, decoded));
  EXPECT_EQ(decoded, Bytes(2, 0x41));
  EXPECT_TRUE(Decode(Hex({0xFF, 0x42, 0x01, 0x43, 0x44}), 131, decoded));
  Bytes expected(129, 0x42);
  expected.insert(expected.end(), {0x43, 0x44});
  EXPECT_EQ(decoded, expected);
}

// The stream and n have to end together. Input that ends inside a run, a run that would pass n
// (0xFF writes 129 bytes where n is 100) and runs that stop short of n must all give false.
TEST(RleDecode, DamagedStreamsAreReported) {
  struct Damage {
    const char* what;
    Bytes packed;
    std::size_t n;
  };
  const std::vector<Damage> cases = {
      {"no bytes", {}, 1},
      {"literal run cut short", Hex({0x03, 0x61, 0x62}), 4},
      {"repeat byte missing", Hex({0x80}), 2},
      {"final literal run too long", Hex({0x02, 0x61, 0x62, 0x63}), 2},
      {"final repeat too long", Hex({0xFF, 0x61}), 100},
      {"runs stop before n", Hex({0x00, 0x61}), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes decoded;
    EXPECT_FALSE(Decode(c.packed, c.n, decoded));
  }
}

// Random streams of 0 to 39 bytes are decoded for n from 1 to 300. What is tested lies mostly
// inside Decode: the exact-size areas and the agreement of the two forms. The fixed seeds make
// each round repeatable.
TEST(RleDecode, GarbageStaysInsideItsAreas) {
  std::mt19937 rng(9);
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    const Bytes packed = testdata::Random(rng() % 40, static_cast<std::uint32_t>(round));
    Bytes decoded;
    accepted += Decode(packed, 1 + rng() % 300, decoded);
  }
  // Both outcomes must occur, or the rounds would have exercised only the accepting or only the
  // rejecting paths.
  EXPECT_GT(accepted, 0);
  EXPECT_LT(accepted, 3000);
}

}  // namespace
}  // namespace zelt
