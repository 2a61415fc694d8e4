// The host's monotonic clock and its sleep, below the tick count and the redraw pacing.
#pragma once
#include <cstdint>

namespace zelt {

// Nanoseconds since an arbitrary fixed start; never goes back.
std::uint64_t HostMonotonicNanoseconds();
// Gives the processor away for about that long.
void HostSleep(std::uint32_t milliseconds);

}  // namespace zelt
