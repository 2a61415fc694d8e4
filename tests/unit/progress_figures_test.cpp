// The arithmetic and the texts of the size lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "console/progress.h"
#include "console/size_text.h"

namespace zelt {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kGiB = std::int64_t{1} << 30;

TEST(ScaleEstimate, Table) {
  struct Case {
    std::int64_t a, b, c, expected;
  } cases[] = {
      {0, 12345, 678, 0},
      {0, 12345, 0, 0},  // a of 0 never looks at the divisor
      {100, 100, 100, 100},
      {5000, 3, 7, 2142},  // floor of 2142.86
      {1000, 50000, 50000, 1000},
      {3, 0x7FFFFFFF, 0x7FFFFFFF, 3},
      {3 * kGiB, 5 * kGiB, 5 * kGiB, 3 * kGiB},  // the product needs more than 64 bits
      {1234, 99, 0, 1234},                       // nothing measured yet: the figure itself
      {kMax, kMax, 1, kMax},                     // held at the largest figure
      {kMin, kMax, 1, kMin},
      {-7, 1, 2, -4},  // floor, not truncation toward zero
      {kMin, kMax, -1, kMax},
      {kMin, 1, 1, kMin},  // the one negative figure without a positive twin
      {-7, -1, -2, -4},
      {kMax, 3, 4, 6917529027641081855},  // a product of 65 bits scaled back into range
      {-kMax, 3, 4, -6917529027641081856},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScaleEstimate(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

TEST(KiloBytes, RoundsUpWithoutWrapping) {
  struct Case {
    std::int64_t bytes;
    std::uint64_t expected;
  } cases[] = {
      {0, 0},
      {1, 1},
      {1024, 1},
      {1025, 2},
      {16384, 16},
      {0x7FFFFFFF, 2097152},
      {std::int64_t{1} << 32, 4194304},  // past what 32 bits could count
      {5 * kGiB + 1, 5 * 1048576 + 1},
      {kMax, std::uint64_t{1} << 53},
      {-1, 0},
      {kMin, 0},  // a figure below zero shows as nothing
  };
  for (const Case& c : cases) EXPECT_EQ(KiloBytes(c.bytes), c.expected) << c.bytes;
}

TEST(SizeLineText, StatusLineAndFinalLine) {
  const std::string status = StatusLineText(1234 * 1024, "->", 567 * 1024 - 100, 890 * 1024);
  EXPECT_EQ(status, "   1234 kB   ->    567 kB" + std::string(20, ' ') + "Jeszcze     890 kB");
  EXPECT_EQ(status.size(), 63u);
  EXPECT_EQ(SizesText(0, "<-", 1), "      0 kB   <-      1 kB");
  // The widest 7-digit figure fills its field exactly; a wider one widens it, never wraps.
  EXPECT_EQ(SizesText(9999999 * std::int64_t{1024}, "->", 0x7FFFFFFF), "9999999 kB   ->2097152 kB");
  EXPECT_EQ(SizesText(12 * kGiB, "->", 3 * kGiB), "12582912 kB   ->3145728 kB");
  EXPECT_EQ(RemainingText(5 * kGiB), "Jeszcze 5242880 kB");
}

}  // namespace
}  // namespace zelt
