// The tick count: 18.2 ticks a second on a monotonic clock.
#include "console/clock.h"

#include <chrono>
#include <cstdint>

namespace zelt {

std::uint32_t TickCount() {
  const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceStart);
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceStart - seconds);
  // ticks = time * 91 / 5 s, split so that no product overflows however long the clock has run.
  const std::uint64_t s = static_cast<std::uint64_t>(seconds.count());
  const std::uint64_t whole = s * 91 / 5;
  const std::uint64_t rest = (s * 91 % 5) * 1'000'000'000 + static_cast<std::uint64_t>(nanos.count()) * 91;
  return static_cast<std::uint32_t>(whole + rest / 5'000'000'000);
}

}  // namespace zelt
