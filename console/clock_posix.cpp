/*
 * Takes the monotonic time and the sleep from POSIX calls.
 */
#include <time.h>

#include "console/clock_host.h"

namespace zelt {

std::uint64_t HostMonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000 +
         static_cast<std::uint64_t>(now.tv_nsec);
}

void HostSleep(std::uint32_t milliseconds) {
  // The nanosecond field must stay below one second: 1500 ms becomes 1 s and 500,000,000 ns.
  timespec pause{static_cast<time_t>(milliseconds / 1000),
                 static_cast<long>(milliseconds % 1000) * 1'000'000};
  nanosleep(&pause, nullptr);
}

}  // namespace zelt
