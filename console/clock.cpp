// The tick count: 18.2 ticks a second on a monotonic clock.
#include "console/clock.h"

#include "console/clock_host.h"

namespace zelt {

std::uint32_t TickCount() {
  const std::uint64_t sinceStart = HostMonotonicNanoseconds();
  // ticks = time * 91 / 5 s, split so that no product overflows however long the clock has run.
  const std::uint64_t s = sinceStart / 1'000'000'000;
  const std::uint64_t nanos = sinceStart % 1'000'000'000;
  const std::uint64_t whole = s * 91 / 5;
  const std::uint64_t rest = (s * 91 % 5) * 1'000'000'000 + nanos * 91;
  return static_cast<std::uint32_t>(whole + rest / 5'000'000'000);
}

std::uint64_t MonotonicMilliseconds() { return HostMonotonicNanoseconds() / 1'000'000; }

}  // namespace zelt
