#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "console/clock.h"
#include "console/keyboard.h"

namespace zelt {
namespace {

// The tick count follows the monotonic clock at 18.2 ticks a second.
TEST(TickCount, CountsEighteenPointTwoTicksASecond) {
  using Clock = std::chrono::steady_clock;
  const std::uint32_t firstTick = TickCount();
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  const std::uint32_t lastTick = TickCount();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double ticks = static_cast<double>(lastTick - firstTick);
  EXPECT_GE(ticks, 600e-3 * 18.2 - 1);
  EXPECT_LE(ticks, seconds * 18.2 + 1);
}

}  // namespace
}  // namespace zelt
