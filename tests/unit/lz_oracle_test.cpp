// The LZ encoder against the plain backward scan, on many kinds of data, every level and block
// lengths from 1 to 32 768: the same bytes, and every packed block decodes back to its input.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codecs/limits.h"
#include "codecs/lz.h"
#include "codecs/lz_window.h"
#include "tests/unit/codec_test_data.h"
#include "tests/unit/drained_output.h"
#include "tests/unit/lz_oracle.h"
#include "tests/unit/window_finder_instance.h"

namespace zelt {
namespace {

using testdata::Bytes;

LzEncoderMemory memory;

// Compares both encoder entry points, with the present finders and with the window finder of
// the real-mode build, and the block API's drained form, with the reference on one block and
// decodes the result.
void ExpectSameAsReference(std::uint8_t level, const Bytes& block) {
  const std::size_t n = block.size();
  const auto n16 = static_cast<std::uint16_t>(n);
  const Bytes expected = oracle::LzEncodePlain(level, block.data(), n);
  ASSERT_LE(expected.size(), LzFullBound(n));

  lz::WindowFinder& finder = testdata::WindowFinderInstance();
  for (const bool inWindow : {false, true}) {
    SCOPED_TRACE(inWindow ? "window finder" : "present finders");
    Bytes full(LzFullBound(n));
    full.resize(inWindow ? LzEncodeFullInWindow(level, block.data(), full.data(), n16, finder)
                         : LzEncodeFull(level, block.data(), full.data(), n16, memory));
    ASSERT_EQ(full.size(), expected.size());
    ASSERT_TRUE(full == expected)
        << "first difference at byte "
        << (std::mismatch(full.begin(), full.end(), expected.begin()).first - full.begin());

    // The block API on an exact-size destination: the packed form when shorter than the block.
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[n + kEncoderSlack]);
    const std::uint16_t length =
        inWindow ? LzEncodeBlockInWindow(level, block.data(), out.get(), n16, finder)
                 : LzEncodeBlock(level, block.data(), out.get(), n16, memory);
    if (expected.size() < n) {
      ASSERT_EQ(length, expected.size());
      ASSERT_EQ(0, std::memcmp(out.get(), expected.data(), length));
    } else {
      ASSERT_EQ(length, n);
    }
  }
  std::uint16_t drainedLength = 0;
  const Bytes drained = testdata::EncodeDrained(
      n16,
      [&](PackedDrain& drain) { return LzEncodeBlock(level, block.data(), drain, n16, memory); },
      drainedLength);
  if (expected.size() < n) {
    ASSERT_EQ(drainedLength, expected.size());
    ASSERT_TRUE(drained == expected) << "the drained form handed on other bytes";
  } else {
    ASSERT_EQ(drainedLength, n);
  }

  std::unique_ptr<std::uint8_t[]> packed(new std::uint8_t[expected.size()]);
  std::memcpy(packed.get(), expected.data(), expected.size());
  std::unique_ptr<std::uint8_t[]> decoded(new std::uint8_t[n]);
  ASSERT_TRUE(LzDecodeBlock(level, packed.get(), expected.size(), decoded.get(), n16));
  ASSERT_EQ(0, std::memcmp(decoded.get(), block.data(), n));
}

struct Kind {
  const char* name;
  std::function<Bytes(std::size_t, std::uint32_t)> make;
};

std::vector<Kind> Kinds() {
  return {
      {"random", [](std::size_t n, std::uint32_t s) { return testdata::Random(n, s); }},
      {"two letters", [](std::size_t n, std::uint32_t s) { return testdata::Random(n, s, 2); }},
      {"four letters", [](std::size_t n, std::uint32_t s) { return testdata::Random(n, s, 4); }},
      {"text", testdata::Text},
      {"runs", testdata::Runs},
      {"periodic 7", [](std::size_t n, std::uint32_t s) { return testdata::Periodic(n, 7, s); }},
      {"periodic 300",
       [](std::size_t n, std::uint32_t s) { return testdata::Periodic(n, 300, s); }},
      {"binary", testdata::Binary},
      {"zero runs", [](std::size_t n, std::uint32_t s) { return testdata::ZeroRuns(n, 100, s); }},
      {"all equal", [](std::size_t n, std::uint32_t) { return Bytes(n, 0x41); }},
  };
}

void RunGrid(const std::vector<std::size_t>& sizes, const std::vector<std::uint8_t>& levels) {
  std::uint32_t seed = 1;
  for (const auto& kind : Kinds()) {
    for (const std::size_t n : sizes) {
      const Bytes block = kind.make(n, seed++);
      for (const std::uint8_t level : levels) {
        SCOPED_TRACE(std::string(kind.name) + ", n = " + std::to_string(n) + ", level " +
                     std::to_string(level));
        ExpectSameAsReference(level, block);
        if (testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

TEST(LzReference, ShortBlocksAtEveryLevel) {
  RunGrid({1, 2, 3, 4, 5, 16, 17, 33, 255, 256, 257, 258, 700}, {0, 1, 2, 3, 4, 5, 6, 7, 8});
}

TEST(LzReference, MediumBlocksAtEveryLevel) { RunGrid({2500, 4096}, {0, 1, 2, 3, 4, 5, 6, 7}); }

TEST(LzReference, LargeBlocksWithSmallWindows) { RunGrid({16384, 16385, 28000, 32768}, {0, 1, 2}); }

TEST(LzReference, LargeBlocksWithLargeWindows) {
  // The reference scan costs n times the window, so only a few kinds at full size.
  std::uint32_t seed = 100;
  for (const std::uint8_t level : {3, 5, 6, 7}) {
    for (const auto& block :
         {testdata::Text(16384, seed), testdata::Binary(16385, seed + 1),
          testdata::ZeroRuns(32768, 97, seed + 2), testdata::Random(28000, seed + 3, 4)}) {
      SCOPED_TRACE("n = " + std::to_string(block.size()) + ", level " + std::to_string(level));
      ExpectSameAsReference(level, block);
      if (HasFatalFailure()) return;
      ++seed;
    }
  }
}

TEST(LzReference, WindowBoundaries) {
  // A repeated stretch exactly one window back and one byte farther, at every level.
  for (std::uint8_t level = 0; level <= 7; ++level) {
    const std::size_t window = std::size_t{256} << level;
    for (const std::size_t gap : {window - 1, window, window + 1}) {
      if (gap + 40 > 32768) continue;
      Bytes block = testdata::Random(gap + 40, static_cast<std::uint32_t>(gap));
      // Place the same 24 bytes at 8 and at 8 + gap, and a shorter copy at 8 + gap / 2.
      for (std::size_t i = 0; i < 24; ++i) block[8 + gap + i] = block[8 + i];
      for (std::size_t i = 0; i < 4; ++i) block[8 + gap / 2 + i] = block[8 + i];
      SCOPED_TRACE("level " + std::to_string(level) + ", gap " + std::to_string(gap));
      ExpectSameAsReference(level, block);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace zelt
