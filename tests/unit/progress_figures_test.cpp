// The arithmetic and the texts of the size lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "console/progress.h"
#include "console/size_text.h"

namespace zelt {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(ScaleEstimate, Table) {
  struct Case {
    std::int32_t a, b, c, expected;
  } cases[] = {
      {0, 12345, 678, 0},
      {0, 12345, 0, 0},         // a of 0 never looks at the divisor
      {100, 100, 100, 100},
      {5000, 3, 7, 2142},       // floor of 2142.86
      {1000, 50000, 50000, 1000},
      {3, kMax, kMax, 3},       // the product needs 64 bits
      {1234, 99, 0, 1234},      // nothing measured yet: the figure itself
      {kMax, kMax, 1, kMax},    // 2^62 and more: held at the largest figure
      {2000000000, 1000, 3, kMax},
      {-7, 1, 2, -4},           // floor, not truncation toward zero
      {kMin, kMax, -1, kMax},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScaleEstimate(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

TEST(KiloBytes, RoundsUpOnTheUnsignedPattern) {
  struct Case {
    std::int32_t bytes;
    std::uint32_t expected;
  } cases[] = {
      {0, 0},          {1, 1},          {1024, 1},      {1025, 2},         {16384, 16},
      {kMax, 2097152}, {kMin, 2097152}, {-1, 0},        {-1023, 0},        // the sum wraps past 2^32
      {-1024, 4194303}, {-1025, 4194303},
  };
  for (const Case& c : cases) EXPECT_EQ(KiloBytes(c.bytes), c.expected) << c.bytes;
}

TEST(SizeLineText, StatusLineAndFinalLine) {
  const std::string status = StatusLineText(1234 * 1024, "->", 567 * 1024 - 100, 890 * 1024);
  EXPECT_EQ(status, "   1234 kB   ->    567 kB" + std::string(20, ' ') + "Jeszcze     890 kB");
  EXPECT_EQ(status.size(), 63u);
  EXPECT_EQ(SizesText(0, "<-", 1), "      0 kB   <-      1 kB");
  // The widest figure fills its field exactly.
  EXPECT_EQ(SizesText(-1024, "->", kMax), "4194303 kB   ->2097152 kB");
  EXPECT_EQ(RemainingText(-1024), "Jeszcze 4194303 kB");
}

}  // namespace
}  // namespace zelt
